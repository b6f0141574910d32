#pragma once
// Base of every behaviour. The world calls the virtual callbacks at fixed points of the frame; all
// are optional. Components of a dormant object, and disabled components, get no per-frame calls.
#include "engine/core/reflection.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

#include <string_view>

namespace engine {

class Collider;
struct Collision;
class DebugDraw;
class Routine;
class World;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& object() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  World& world() const { return owner_->world(); }

  // Behaviours can be switched off on a live object.
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool live_and_enabled() const { return enabled_ && owner_->live() && alive(); }

  virtual std::string_view type_name() const = 0;
  // Components run in execution order (lower first), then in scene order.
  virtual int execution_order() const { return 0; }

  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_start() {}
  virtual void fixed_tick() {}
  virtual void tick() {}
  virtual void late_tick() {}
  virtual void on_ik(int /*layer*/) {}
  virtual void on_trigger_enter(Collider& /*other*/) {}
  virtual void on_trigger_stay(Collider& /*other*/) {}
  virtual void on_trigger_exit(Collider& /*other*/) {}
  virtual void on_collision_enter(const Collision& /*collision*/) {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_quit() {}
  virtual void draw_debug(DebugDraw& /*draw*/) {}

  virtual void reflect(FieldVisitor& /*visitor*/) {}
  virtual const MethodTable* methods() const { return nullptr; }

  // Calls a method of the table by name; false (and an error logged) when there is none.
  bool call_method(std::string_view name);

  // Delayed and repeating calls by method name, in game seconds. They keep firing while the object
  // is dormant or the component disabled, until cancelled or destroyed.
  void invoke(std::string_view method, float delay);
  void invoke_repeating(std::string_view method, float first_delay, float interval);
  void cancel_invokes();
  void cancel_invoke(std::string_view method);
  bool is_invoking(std::string_view method) const;

  // Routines run their first segment at once. They end when the object becomes dormant or the
  // component is destroyed; disabling the component does not stop them.
  void start_routine(Routine routine, std::string_view name = "routine");
  // Starts a routine of the method table by name, with its float argument.
  void start_routine(std::string_view name, float argument = 0.0f);
  void stop_routine(std::string_view name);
  void stop_all_routines();

  template <class T>
  T* get_component() const {
    return owner_->get_component<T>();
  }

  bool created() const { return created_; }
  bool started() const { return started_; }

 private:
  friend class World;
  friend class SceneObject;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enable_sent_ = false;  // on_enable delivered and on_disable not yet
};

// Inside a component class, first thing after `public:`. Names the type for the registry.
#define COMPONENT(Type)                                                       \
  using Self = Type;                                                          \
  static constexpr std::string_view static_type_name = #Type;                 \
  std::string_view type_name() const override { return static_type_name; }

// ---- SceneObject lookups (need the complete Component)

template <class T>
T* SceneObject::get_component() const {
  for (const auto& c : components_)
    if (c->alive())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (c->alive())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::get_component_in_children(bool include_dormant) {
  if (!include_dormant && !live_ && !resource_) return nullptr;
  if (T* here = get_component<T>()) return here;
  for (SceneObject* child : children_) {
    if (!include_dormant && !child->active_self_) continue;
    if (T* found = child->get_component_in_children<T>(include_dormant)) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::get_components_in_children(bool include_dormant) {
  std::vector<T*> out;
  for (SceneObject* o : hierarchy()) {
    if (!include_dormant && o != this) {
      bool dormant = false;
      for (SceneObject* a = o; a && a != this; a = a->parent_) dormant |= !a->active_self_;
      if (dormant) continue;
    }
    auto found = o->get_components<T>();
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

template <class T>
T* SceneObject::get_component_in_parent() {
  for (SceneObject* o = this; o; o = o->parent_)
    if (T* found = o->get_component<T>()) return found;
  return nullptr;
}

template <class T>
T& SceneObject::add_component() {
  return static_cast<T&>(add_component(std::make_unique<T>()));
}

namespace detail {

template <class T>
SceneObject* RefSlotOf<T>::object() const {
  T* target = ref_.get();
  if (!target) return nullptr;
  if constexpr (std::is_same_v<T, SceneObject>) return target;
  else return &target->object();
}

template <class T>
Component* RefSlotOf<T>::component() const {
  if constexpr (std::is_base_of_v<Component, T>) return ref_.get();
  else return nullptr;
}

template <class T>
bool RefSlotOf<T>::assign_object(SceneObject* target) {
  if constexpr (std::is_same_v<T, SceneObject>) {
    ref_ = Ref<T>(target);
    return true;
  } else if constexpr (std::is_same_v<T, Transform>) {
    ref_ = target ? Ref<T>(&target->transform()) : Ref<T>();
    return true;
  } else {
    if (!target) return false;
    T* found = target->get_component<T>();
    if (!found) return false;
    ref_ = Ref<T>(found);
    return true;
  }
}

template <class T>
bool RefSlotOf<T>::assign_component(Component* target) {
  if constexpr (std::is_base_of_v<Component, T>) {
    T* typed = dynamic_cast<T*>(target);
    if (!typed) return false;
    ref_ = Ref<T>(typed);
    return true;
  } else {
    return false;
  }
}

}  // namespace detail
}  // namespace engine
