#pragma once
// The running game: the objects of the current scene, the frame loop, time, random, input, the
// scheduler and the services. One world is current at a time; components reach it through their
// object or through engine::world().
#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/service.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& current();

  Time& time() { return time_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  Scheduler& scheduler() { return scheduler_; }

  // --- objects ---
  SceneObject& create_object(std::string name = "GameObject", SceneObject* parent = nullptr);
  // A template kept outside the scene: never live, survives scene loads.
  SceneObject& create_resource_object(std::string name, SceneObject* parent = nullptr);
  // Deferred to the end of the frame; references read empty at once.
  void destroy(SceneObject& object);
  void destroy(Component& component);
  // Destroys after this many game seconds; a second request does not postpone the first.
  void destroy_after(SceneObject& object, float seconds);

  // Everything built between these calls comes alive together when the outermost batch ends:
  // all creation steps run after the whole tree exists (scene loading, instantiation).
  void begin_batch();
  void end_batch();

  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  std::vector<SceneObject*> roots() const;

  // Lookups see live objects in scene order unless asked to include dormant ones.
  SceneObject* find_with_tag(std::string_view tag) const;
  std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
  SceneObject* find(std::string_view name) const;
  template <class T>
  T* find_component(bool include_dormant = false) const;
  template <class T>
  std::vector<T*> find_components(bool include_dormant = false) const;

  // --- frame loop ---
  void run_frame(float dt);
  // Delivers a contact-style callback to every component of an object, each call isolated.
  void send(SceneObject& target, std::string_view callback, const std::function<void(Component&)>& call);

  // --- scenes ---
  using SceneLoader = std::function<void(World&, int build_index)>;
  void set_scene_loader(SceneLoader loader) { scene_loader_ = std::move(loader); }
  // Takes effect at the start of the next frame.
  void request_load(int build_index) { pending_load_ = build_index; }
  std::optional<int> pending_load() const { return pending_load_; }
  void load_now(int build_index);
  int build_index() const { return build_index_; }
  void set_build_index(int index) { build_index_ = index; }
  // Destroys every scene object now, ends calls and routines, resets the clock.
  void unload_scene();
  // True while unload_scene tears the scene down (disable steps see a half-gone scene).
  bool unloading() const { return unloading_; }

  void request_quit();
  bool quit_requested() const { return quit_requested_; }

  // --- services ---
  template <class S>
  S& service();
  template <class S>
  S* find_service() const;

  // Bookkeeping called by objects and components.
  void on_component_added(Component& component);
  void on_active_changed(SceneObject& object);
  void on_parent_changed(SceneObject& object);
  void on_enabled_changed(Component& component);

 private:
  void refresh_live(SceneObject& object);
  void bring_live(SceneObject& object);
  void take_dormant(SceneObject& object);
  void deliver_enable(Component& c);
  void deliver_disable(Component& c);
  void retire(Component& c);
  const std::vector<Component*>& dispatch_list();
  template <class F>
  void run_pass(std::string_view callback, F&& call);
  void start_pending();
  void collect_destroyed();

  Time time_;
  Random random_;
  Input input_;
  Scheduler scheduler_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::unique_ptr<SceneObject>> resources_;
  std::vector<std::unique_ptr<Service>> services_;
  std::vector<std::type_index> service_types_;
  std::vector<Component*> dispatch_;
  std::vector<Component*> pass_snapshot_;
  bool dispatch_dirty_ = true;
  std::vector<SceneObject*> destroyed_objects_;
  std::vector<Component*> destroyed_components_;
  struct TimedDestroy {
    Ref<SceneObject> object;
    double due;
  };
  std::vector<TimedDestroy> timed_destroys_;
  int batch_depth_ = 0;
  std::vector<SceneObject*> batch_roots_;
  std::uint64_t next_id_ = 1;
  std::uint64_t next_order_ = 1;
  SceneLoader scene_loader_;
  std::optional<int> pending_load_;
  int build_index_ = -1;
  bool quit_requested_ = false;
  bool unloading_ = false;
  World* previous_current_ = nullptr;
};

// The current world.
inline World& world() { return World::current(); }
inline float frame_time() { return World::current().time().frame_time(); }
inline double game_time() { return World::current().time().now(); }

template <class T>
T* World::find_component(bool include_dormant) const {
  for (const auto& o : objects_)
    if ((include_dormant || o->live()) && o->alive())
      if (T* c = o->get_component<T>()) return c;
  return nullptr;
}

template <class T>
std::vector<T*> World::find_components(bool include_dormant) const {
  std::vector<T*> out;
  for (const auto& o : objects_)
    if ((include_dormant || o->live()) && o->alive())
      for (T* c : o->get_components<T>()) out.push_back(c);
  return out;
}

template <class S>
S& World::service() {
  if (S* found = find_service<S>()) return *found;
  auto created = std::make_unique<S>(*this);
  S& ref = *created;
  services_.push_back(std::move(created));
  service_types_.emplace_back(typeid(S));
  return ref;
}

template <class S>
S* World::find_service() const {
  for (std::size_t i = 0; i < services_.size(); ++i)
    if (service_types_[i] == std::type_index(typeid(S))) return static_cast<S*>(services_[i].get());
  return nullptr;
}

}  // namespace engine
