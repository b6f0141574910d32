/*
 * Owns the scene objects and drives them through each frame: pending load, time and input, starts,
 * fixed steps, ticks, delayed calls, animation, late ticks, destruction and drawing. Changes to
 * activity, parent or batches lead to refresh_live, which settles live flags and then sends the
 * create, enable and disable callbacks. Destruction has two stages: destroy() ends lifetimes at
 * once, while collect_destroyed() later runs on_destroy and frees the memory. Changes that affect
 * tick order or membership mark the dispatch list dirty, and it is rebuilt on its next use.
 */
#include "engine/core/world.h"

#include "engine/core/dispatch.h"
#include "engine/core/log.h"

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {
World* current_world = nullptr;
}

// Worlds nest: a new one becomes current and remembers the one before, which the destructor puts
// back.
World::World() : previous_current_(current_world) { current_world = this; }

World::~World() {
  // The scene goes first because unloading still calls scene_unloaded on the services.
  unload_scene();
  services_.clear();
  resources_.clear();
  if (current_world == this) current_world = previous_current_;
}

World& World::current() {
  if (!current_world) throw std::logic_error("no engine world exists");
  return *current_world;
}

// ---------------------------------------------------------------- objects

SceneObject& World::create_object(std::string name, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& created = *object;
  created.id_ = next_id_++;
  created.order_ = next_order_++;
  // A child of a resource object is a resource too, so it lands in resources_ and stays out of the
  // live scene.
  created.resource_ = parent && parent->resource_;
  if (parent) {
    created.parent_ = parent;
    parent->children_.push_back(&created);
  }
  (created.resource_ ? resources_ : objects_).push_back(std::move(object));
  // Inside a batch the object is only noted; end_batch brings it live once its tree is complete.
  if (batch_depth_ > 0) batch_roots_.push_back(&created);
  else refresh_live(created);
  return created;
}

SceneObject& World::create_resource_object(std::string name, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& created = *object;
  created.id_ = next_id_++;
  created.order_ = next_order_++;
  created.resource_ = true;
  if (parent) {
    created.parent_ = parent;
    parent->children_.push_back(&created);
  }
  resources_.push_back(std::move(object));
  return created;
}

std::vector<SceneObject*> World::roots() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (!o->parent_ && o->alive()) out.push_back(o.get());
  return out;
}

void World::begin_batch() { ++batch_depth_; }

void World::end_batch() {
  // Only the outermost end does the work; an end without a matching begin is ignored.
  if (batch_depth_ == 0 || --batch_depth_ > 0) return;
  // The list is moved out first because a creation step may open a batch of its own and fill
  // batch_roots_ again during the loop.
  std::vector<SceneObject*> pending = std::move(batch_roots_);
  batch_roots_.clear();
  for (SceneObject* o : pending)
    if (o->alive()) refresh_live(*o);
}

void World::destroy(SceneObject& object) {
  // A second request for the same object would otherwise queue it twice.
  if (object.destroyed_) return;
  std::vector<SceneObject*> tree = object.hierarchy();
  // All on_disable calls of the tree run in this pass, before the second pass ends the lifetime of
  // any of its objects. The memory stays until collect_destroyed.
  for (SceneObject* o : tree) {
    o->destroyed_ = true;
    for (const auto& c : o->components_) retire(*c);
    scheduler_.stop_routines_of_object(*o);
  }
  for (SceneObject* o : tree) {
    o->live_ = false;
    o->end_lifetime();
  }
  destroyed_objects_.push_back(&object);
  dispatch_dirty_ = true;
}

void World::destroy(Component& component) {
  if (!component.alive()) return;
  retire(component);
  destroyed_components_.push_back(&component);
  dispatch_dirty_ = true;
}

// Sends on_disable if an on_enable is still open, then drops the component's calls and routines.
// That order also removes whatever on_disable itself scheduled. The lifetime ends last, so the
// component is still alive during its callback.
void World::retire(Component& c) {
  if (!c.alive()) return;
  if (c.enable_sent_) {
    c.enable_sent_ = false;
    guarded_call(c.type_name(), "on_disable", [&] { c.on_disable(); });
  }
  scheduler_.cancel_invokes(c);
  scheduler_.stop_routines(c);
  c.end_lifetime();
}

void World::destroy_after(SceneObject& object, float seconds) {
  // Each request gets its own entry. With requests due at 2 s and 5 s, the object goes at 2 s and
  // the later entry is dropped once its reference is empty.
  timed_destroys_.push_back({Ref<SceneObject>(object), time_.now() + seconds});
}

SceneObject* World::find_with_tag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->live_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o->live_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

SceneObject* World::find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->live_ && o->name_ == name) return o.get();
  return nullptr;
}

// ---------------------------------------------------------------- live and dormant

void World::on_component_added(Component& c) {
  dispatch_dirty_ = true;
  SceneObject& o = c.object();
  // On a dormant object nothing is sent yet; bring_live runs on_create when the object first
  // becomes live.
  if (o.live_) {
    c.created_ = true;
    guarded_call(c.type_name(), "on_create", [&] { c.on_create(); });
    deliver_enable(c);
  }
}

void World::on_active_changed(SceneObject& object) { refresh_live(object); }

void World::on_parent_changed(SceneObject& object) {
  dispatch_dirty_ = true;
  refresh_live(object);
}

void World::on_enabled_changed(Component& c) {
  // Before on_create there is nothing to pair with; bring_live reads the enabled flag when it gets
  // there.
  if (!c.owner_->live_ || !c.created_) return;
  if (c.enabled_) deliver_enable(c);
  else deliver_disable(c);
}

void World::refresh_live(SceneObject& object) {
  if (object.destroyed_) return;
  // First settle every flag of the subtree, then run the callbacks, so that callbacks see a
  // consistent hierarchy; each delivery re-checks the state it is about.
  std::vector<SceneObject*> changed;
  // Collects objects whose flag flips, parents before children. It stops at an object whose flag
  // stays the same, because its children then see no change from above. An inactive child under a
  // parent going live, for example, keeps its whole subtree dormant.
  std::function<void(SceneObject&, bool)> settle = [&](SceneObject& o, bool parent_live) {
    bool live = parent_live && o.active_self_ && !o.resource_ && !o.destroyed_;
    if (live == o.live_) return;
    o.live_ = live;
    changed.push_back(&o);
    for (SceneObject* child : o.children_) settle(*child, live);
  };
  if (batch_depth_ > 0) {
    // An object toggled several times within a batch is queued once; only its state at the end
    // counts.
    if (std::find(batch_roots_.begin(), batch_roots_.end(), &object) == batch_roots_.end())
      batch_roots_.push_back(&object);
    return;
  }
  settle(object, object.parent_ ? object.parent_->live_ : true);
  for (SceneObject* o : changed) {
    // An earlier callback in this loop may have destroyed or switched this object, so its present
    // state decides, not the one recorded.
    if (o->destroyed_) continue;
    if (o->live_) bring_live(*o);
    else take_dormant(*o);
  }
}

void World::bring_live(SceneObject& o) {
  // Index loop: a creation step may add components to its own object.
  for (std::size_t i = 0; i < o.components_.size() && o.live_; ++i) {
    Component& c = *o.components_[i];
    if (!c.alive()) continue;
    // on_create runs once per component; a later return from dormancy sends only on_enable. The
    // flag is set before the call so that a nested refresh cannot create it again.
    if (!c.created_) {
      c.created_ = true;
      guarded_call(c.type_name(), "on_create", [&] { c.on_create(); });
    }
    deliver_enable(c);
  }
}

void World::take_dormant(SceneObject& o) {
  for (std::size_t i = 0; i < o.components_.size() && !o.live_; ++i) deliver_disable(*o.components_[i]);
  // Only routines end here. Delayed calls survive dormancy and are cancelled in retire.
  scheduler_.stop_routines_of_object(o);
}

// enable_sent_ keeps on_enable and on_disable strictly alternating. It is set before the callback,
// so a component that disables itself inside on_enable still gets its on_disable.
void World::deliver_enable(Component& c) {
  if (c.enable_sent_ || !c.live_and_enabled()) return;
  c.enable_sent_ = true;
  guarded_call(c.type_name(), "on_enable", [&] { c.on_enable(); });
}

void World::deliver_disable(Component& c) {
  if (!c.enable_sent_ || c.live_and_enabled()) return;
  c.enable_sent_ = false;
  guarded_call(c.type_name(), "on_disable", [&] { c.on_disable(); });
}

// ---------------------------------------------------------------- frame loop

const std::vector<Component*>& World::dispatch_list() {
  if (dispatch_dirty_) {
    dispatch_.clear();
    for (const auto& o : objects_)
      if (o->alive())
        for (const auto& c : o->components_)
          if (c->alive()) dispatch_.push_back(c.get());
    // Lower execution order runs first, and the stable sort keeps scene order among equals: orders
    // 0, -5, 0 become -5, then the two zeros as they stood.
    std::stable_sort(dispatch_.begin(), dispatch_.end(), [](Component* a, Component* b) {
      return a->execution_order() < b->execution_order();
    });
    dispatch_dirty_ = false;
  }
  return dispatch_;
}

// Walks a copy of the dispatch list, since callbacks may dirty and rebuild the original. A
// component that came live after start_pending gets on_start here, just before its first tick.
template <class F>
void World::run_pass(std::string_view callback, F&& call) {
  // Components added during the pass wait for the next one.
  pass_snapshot_ = dispatch_list();
  for (Component* c : pass_snapshot_) {
    if (!c->live_and_enabled()) continue;
    if (!c->started_) {
      c->started_ = true;
      guarded_call(c->type_name(), "on_start", [&] { c->on_start(); });
      // on_start may have disabled or destroyed the component, which then must not tick.
      if (!c->live_and_enabled()) continue;
    }
    guarded_call(c->type_name(), callback, [&] { call(*c); });
  }
}

// Runs before the fixed steps, so components already live at this point are started even in a
// frame that has no fixed step.
void World::start_pending() {
  pass_snapshot_ = dispatch_list();
  for (Component* c : pass_snapshot_) {
    if (c->started_ || !c->live_and_enabled()) continue;
    c->started_ = true;
    guarded_call(c->type_name(), "on_start", [&] { c->on_start(); });
  }
}

void World::send(SceneObject& target, std::string_view callback,
                 const std::function<void(Component&)>& call) {
  // An index loop, because a callback may add components to the target. The check inside ends
  // delivery once a callback destroys the target or makes it dormant.
  for (std::size_t i = 0; i < target.components_.size(); ++i) {
    Component* c = target.components_[i].get();
    if (!c->alive() || !target.live_) continue;
    guarded_call(c->type_name(), callback, [&] { call(*c); });
  }
}

void World::run_frame(float dt) {
  // 0. a scene load requested last frame
  if (pending_load_) {
    // The request is cleared before loading, so a request made during the load is kept for the
    // next frame.
    int index = *pending_load_;
    pending_load_.reset();
    load_now(index);
  }
  // 1. time and input
  time_.begin_frame(dt);
  input_.begin_frame(time_.frame_time());
  for (auto& s : services_) s->begin_frame(time_.frame_time());
  // 2. first-frame steps of components that became live
  start_pending();
  // 3. fixed steps: component fixed ticks, then physics and its contacts
  while (time_.next_fixed_step()) {
    // A frame of 0.05 s on an empty accumulator gives two steps of 0.02 s and leaves 0.01 s for
    // the next frame.
    run_pass("fixed_tick", [](Component& c) { c.fixed_tick(); });
    // Services can be created on first use inside a callback, which grows services_ and would
    // invalidate iterators; hence the index loops.
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->fixed_step(Time::fixed_step);
    scheduler_.run_fixed_step(time_.now());
  }
  time_.end_fixed_steps();
  // 4. UI events, then ticks
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->before_tick();
  run_pass("tick", [](Component& c) { c.tick(); });
  // 5. delayed calls and routines
  scheduler_.run_due(time_.now());
  // 6. animation and IK
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->animate(time_.frame_time());
  // 7. late ticks
  run_pass("late_tick", [](Component& c) { c.late_tick(); });
  // 8. deferred destruction
  collect_destroyed();
  // 9. visibility, drawing, sound
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->end_frame();
}

void World::collect_destroyed() {
  // Runs before the queues are examined, so objects whose time is up are freed in this same pass.
  // The small tolerance absorbs rounding in the summed clock.
  for (auto& timed : timed_destroys_)
    if (timed.object && timed.due <= time_.now() + 1e-5) destroy(*timed.object);
  std::erase_if(timed_destroys_, [](const TimedDestroy& t) { return !t.object; });

  if (destroyed_objects_.empty() && destroyed_components_.empty()) {
    scheduler_.collect_ended();
    return;
  }
  for (Component* c : destroyed_components_) {
    // A component that was never live got no on_create and so gets no on_destroy.
    if (c->created_) guarded_call(c->type_name(), "on_destroy", [&] { c->on_destroy(); });
    auto& list = c->owner_->components_;
    // Removing it here keeps the object pass below from calling on_destroy on it again when its
    // owner is destroyed too.
    std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
  }
  destroyed_components_.clear();

  std::vector<SceneObject*> roots = std::move(destroyed_objects_);
  destroyed_objects_.clear();
  for (SceneObject* root : roots) {
    for (SceneObject* o : root->hierarchy())
      for (const auto& c : o->components_)
        if (c->created_) guarded_call(c->type_name(), "on_destroy", [&] { c->on_destroy(); });
    // A surviving parent must drop its pointer before the object is freed; a parent that is itself
    // destroyed needs no such care.
    if (root->parent_ && !root->parent_->destroyed_) std::erase(root->parent_->children_, root);
  }
  scheduler_.collect_ended();
  std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
  // The cached list may still point at freed components, so it must be rebuilt before the next
  // pass.
  dispatch_dirty_ = true;
}

// ---------------------------------------------------------------- scenes

void World::load_now(int build_index) {
  // The old scene goes even when no loader is set. Its callbacks still see the old build index,
  // which changes only afterwards.
  unload_scene();
  build_index_ = build_index;
  if (!scene_loader_) {
    log_error("no scene loader: cannot load build index {}", build_index);
    return;
  }
  scene_loader_(*this, build_index);
}

void World::unload_scene() {
  unloading_ = true;
  // roots() returns a copy, and destroying each root takes its subtree along. Collecting right
  // after lets on_destroy run before objects_ is cleared. Resource objects are left alone.
  for (SceneObject* root : roots()) destroy(*root);
  collect_destroyed();
  objects_.clear();
  timed_destroys_.clear();
  scheduler_.clear();
  for (auto& s : services_) s->scene_unloaded();
  time_.reset();
  dispatch_dirty_ = true;
  unloading_ = false;
}

// Sets the flag and tells each created component, dormant or disabled ones included; nothing is
// destroyed here. The early return keeps on_quit from being sent twice.
void World::request_quit() {
  if (quit_requested_) return;
  quit_requested_ = true;
  for (const auto& o : objects_)
    for (const auto& c : o->components_)
      if (c->alive() && c->created_) guarded_call(c->type_name(), "on_quit", [&] { c->on_quit(); });
}

}  // namespace engine
