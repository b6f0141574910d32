#pragma once
// A node of the scene: name, tag, layer, own active flag, parent and children, one transform and
// an ordered list of components. "Live" means the own flag and every ancestor's flag are set.
// The component lookups are defined in component.h, which every user of them includes.
#include "engine/core/ref.h"
#include "engine/core/transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class World;

class SceneObject : public Tracked {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  World& world() const { return world_; }
  std::uint64_t id() const { return id_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer);

  // Own flag (what the object itself was set to) and effective state (own flag and ancestors').
  bool active_self() const { return active_self_; }
  bool live() const { return live_; }
  // Setting the state the object already has changes nothing.
  void set_active(bool active);
  // Templates kept as resources are never live and get no calls.
  bool is_resource() const { return resource_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  SceneObject& root();
  // Re-parents the object; by default its world pose is kept.
  void set_parent(SceneObject* parent, bool keep_world_pose = true);
  bool is_descendant_of(const SceneObject& ancestor) const;
  // This object and its descendants, depth first (dormant ones included).
  std::vector<SceneObject*> hierarchy();

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  // Self first, then descendants depth first; dormant descendants only when asked.
  template <class T>
  T* get_component_in_children(bool include_dormant = false);
  template <class T>
  std::vector<T*> get_components_in_children(bool include_dormant = false);
  template <class T>
  T* get_component_in_parent();

  // Adds a component; if the object is live its creation (and enable) runs before this returns.
  template <class T>
  T& add_component();
  Component& add_component(std::unique_ptr<Component> component);

  std::uint64_t scene_order() const { return order_; }

 private:
  friend class World;

  World& world_;
  std::uint64_t id_ = 0;
  std::uint64_t order_ = 0;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool live_ = false;
  bool resource_ = false;
  bool destroyed_ = false;
  Transform transform_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
