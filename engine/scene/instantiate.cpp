/*
 * Copies an object tree in three passes: list the live source objects, create a copy of each with
 * its components, then copy the component fields. Fields travel through a tape, which Recorder
 * fills from the source and Player reads back into the copy. CloneMap links originals to copies,
 * so a reference inside the tree moves to the matching copy and one pointing outside keeps its
 * target. Creation and field copying happen between begin_batch() and end_batch().
 */
#include "engine/scene/instantiate.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace engine {
namespace {

// A reference as the source holds it.
struct Target {
  // A null object means an empty reference; a null component means the reference is to the object
  // itself.
  SceneObject* object;
  Component* component;
};

// One field value of the source, or the length of a list whose elements follow.
using Value = std::variant<bool, int, float, std::string, glm::vec2, glm::vec3, glm::vec4, glm::quat, Target,
                           std::size_t>;

// Source objects and components to their copies.
struct CloneMap {
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;

  SceneObject* object(SceneObject* source) const {
    auto it = objects.find(source);
    return it == objects.end() ? source : it->second;
  }
  // Null for a component of the copied tree that got no copy (its type is not registered).
  Component* component(Component* source) const {
    if (auto it = components.find(source); it != components.end()) return it->second;
    // Tells apart the two reasons for a miss: the owner was copied but this component was not, or
    // the owner lies outside the tree.
    return objects.contains(&source->object()) ? nullptr : source;
  }
};

// Records a component's fields in visiting order; Player visits the copy in the same order.
class Recorder final : public FieldVisitor {
 public:
  explicit Recorder(std::vector<Value>& tape) : tape_(tape) {}

  void field(const char*, bool& v) override { put(v); }
  void field(const char*, int& v) override { put(v); }
  void field(const char*, float& v) override { put(v); }
  void field(const char*, std::string& v) override { put(v); }
  void field(const char*, glm::vec2& v) override { put(v); }
  void field(const char*, glm::vec3& v) override { put(v); }
  void field(const char*, glm::vec4& v) override { put(v); }
  void field(const char*, glm::quat& v) override { put(v); }
  void enumeration(const char*, int& v, std::span<const std::string_view>) override { put(v); }
  void reference(const char*, RefSlot& slot) override { put(Target{slot.object(), slot.component()}); }
  void list(const char*, ListSlot& slot) override {
    // The length goes first, so a list of two floats takes three entries and Player can size its
    // list before visiting.
    put(slot.size());
    for (std::size_t i = 0; i < slot.size(); ++i) slot.visit_element(i, *this);
  }
  void record(const char*, RecordSlot& slot) override { slot.visit(*this); }

 private:
  template <class T>
  void put(const T& v) {
    // Names the alternative outright, so the value is stored as exactly the type that next() will
    // ask for.
    tape_.emplace_back(std::in_place_type<T>, v);
  }
  std::vector<Value>& tape_;
};

// Expects a component of the same type as the recorded one. Each visit takes the next entry, so a
// field visited in another order would read a wrong value or, if the types differ, make std::get
// throw.
class Player final : public FieldVisitor {
 public:
  Player(const std::vector<Value>& tape, const CloneMap& map) : tape_(tape), map_(map) {}

  void field(const char*, bool& v) override { v = next<bool>(); }
  void field(const char*, int& v) override { v = next<int>(); }
  void field(const char*, float& v) override { v = next<float>(); }
  void field(const char*, std::string& v) override { v = next<std::string>(); }
  void field(const char*, glm::vec2& v) override { v = next<glm::vec2>(); }
  void field(const char*, glm::vec3& v) override { v = next<glm::vec3>(); }
  void field(const char*, glm::vec4& v) override { v = next<glm::vec4>(); }
  void field(const char*, glm::quat& v) override { v = next<glm::quat>(); }
  void enumeration(const char*, int& v, std::span<const std::string_view>) override { v = next<int>(); }
  void reference(const char*, RefSlot& slot) override {
    const Target target = next<Target>();
    if (!target.object) {
      slot.clear();
    } else if (target.component) {
      Component* copy = map_.component(target.component);
      // A missing copy or a refused assignment leaves the slot empty.
      if (!copy || !slot.assign_component(copy)) slot.clear();
    } else {
      slot.assign_object(map_.object(target.object));
    }
  }
  void list(const char*, ListSlot& slot) override {
    slot.resize(next<std::size_t>());
    for (std::size_t i = 0; i < slot.size(); ++i) slot.visit_element(i, *this);
  }
  void record(const char*, RecordSlot& slot) override { slot.visit(*this); }

 private:
  template <class T>
  const T& next() {
    return std::get<T>(tape_[next_++]);
  }
  const std::vector<Value>& tape_;
  const CloneMap& map_;
  std::size_t next_ = 0;
};

void copy_fields(Component& from, Component& to, const CloneMap& map) {
  std::vector<Value> tape;
  Recorder recorder(tape);
  from.reflect(recorder);
  Player player(tape, map);
  to.reflect(player);
}

void collect(const SceneObject& object, std::vector<const SceneObject*>& out) {
  // Parents come before their children, so clone() finds the parent's copy in the map. A dead
  // child is skipped together with everything below it.
  out.push_back(&object);
  for (const SceneObject* child : object.children())
    if (child->alive()) collect(*child, out);
}

struct Pose {
  glm::vec3 position;
  glm::quat rotation;
};

SceneObject& clone(const SceneObject& source, SceneObject* parent, const std::optional<Pose>& pose) {
  World& world = source.world();
  std::vector<const SceneObject*> sources;
  // Listed before anything is created, so a copy placed under the source itself does not get
  // copied in turn.
  collect(source, sources);

  CloneMap map;
  std::vector<std::pair<Component*, Component*>> copies;
  // The whole copy exists, fields and pose included, before any creation step runs.
  world.begin_batch();
  for (const SceneObject* from : sources) {
    // Only the root goes under the given parent; with null it does not inherit the source's
    // parent.
    SceneObject& copy = world.create_object(from->name(), from == &source ? parent : map.objects.at(from->parent()));
    copy.set_tag(from->tag());
    copy.set_layer(from->layer());
    copy.set_active(from->active_self());
    copy.transform().set_local_position(from->transform().local_position());
    copy.transform().set_local_rotation(from->transform().local_rotation());
    copy.transform().set_local_scale(from->transform().local_scale());
    map.objects.emplace(from, &copy);
    for (const auto& component : from->components()) {
      if (!component->alive()) continue;
      std::unique_ptr<Component> made = ComponentRegistry::create(component->type_name());
      if (!made) {
        log_error("instantiate: component type {} is not registered; the copy of {} goes without it",
                  component->type_name(), from->name());
        // With no entry in the map, references to it from other copies are cleared.
        continue;
      }
      Component& added = copy.add_component(std::move(made));
      added.set_enabled(component->enabled());
      map.components.emplace(component.get(), &added);
      copies.emplace_back(component.get(), &added);
    }
  }
  // A second pass, because a field may refer to a component whose copy was made later than its
  // own.
  for (auto [from, to] : copies) copy_fields(*from, *to, map);
  SceneObject& root = *map.objects.at(&source);
  if (pose) root.transform().set_position_and_rotation(pose->position, pose->rotation);
  world.end_batch();
  return root;
}

}  // namespace

// Without a pose the root keeps the source's local position, rotation and scale, now relative to
// whatever parent it gets.
SceneObject& instantiate(const SceneObject& source, SceneObject* parent) { return clone(source, parent, std::nullopt); }

SceneObject& instantiate(const SceneObject& source, glm::vec3 position, glm::quat rotation, SceneObject* parent) {
  return clone(source, parent, Pose{position, rotation});
}

}  // namespace engine
