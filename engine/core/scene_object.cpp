/*
 * Keeps the scene tree consistent: parent and child links change together, and the world is told
 * after a change of active flag, parent or components. set_parent uses is_descendant_of to refuse
 * loops, which would keep root() and hierarchy() from ending.
 */
#include "engine/core/scene_object.h"

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::set_layer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void SceneObject::set_active(bool active) {
  if (active_self_ == active || destroyed_) return;
  active_self_ = active;
  world_.on_active_changed(*this);
}

SceneObject& SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

bool SceneObject::is_descendant_of(const SceneObject& ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void SceneObject::set_parent(SceneObject* parent, bool keep_world_pose) {
  if (parent == parent_ || parent == this || (parent && parent->is_descendant_of(*this))) return;
  // The world pose has to be read while the old parent is still linked.
  glm::vec3 position = transform_.position();
  glm::quat rotation = transform_.rotation();
  glm::vec3 scale = transform_.lossy_scale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keep_world_pose) {
    transform_.set_position(position);
    transform_.set_rotation(rotation);
    glm::vec3 parent_scale = parent_ ? parent_->transform_.lossy_scale() : glm::vec3(1.0f);
    // A world scale of 6 under a parent scaled by 2 becomes a local scale of 3.
    transform_.set_local_scale(scale / parent_scale);
  }
  world_.on_parent_changed(*this);
}

std::vector<SceneObject*> SceneObject::hierarchy() {
  std::vector<SceneObject*> out{this};
  // If A has children B and C, and B has child D, the list grows from A to A B C, then to A B D C.
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Depth first: insert each object's children right after it.
    const auto& kids = out[i]->children_;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(i) + 1, kids.begin(), kids.end());
  }
  return out;
}

Component& SceneObject::add_component(std::unique_ptr<Component> component) {
  Component& added = *component;
  // The owner is set and the component stored before the world hears of it, as its creation may
  // run inside that call.
  added.owner_ = this;
  components_.push_back(std::move(component));
  world_.on_component_added(added);
  return added;
}

}  // namespace engine
