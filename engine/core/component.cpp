/*
 * Connects a component to its world: switching it on and off, calling methods by name, and
 * scheduling delayed calls and routines. Names of direct calls and named routines are resolved in
 * the component's method table, while the scheduler holds what is to run later. The world is
 * reached through the owning object, so scheduling needs an owner.
 */
#include "engine/core/component.h"

#include "engine/core/dispatch.h"
#include "engine/core/world.h"

namespace engine {

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Set before the world is told, so the world sees the new value.
  enabled_ = enabled;
  world().on_enabled_changed(*this);
}

bool Component::call_method(std::string_view name) {
  const MethodTable* table = methods();
  const MethodEntry* entry = table ? table->find(name) : nullptr;
  // A table entry may lack a plain call, for example when it holds only a routine; it then counts
  // as missing.
  if (!entry || !entry->call) {
    log_error("{} has no method {}", type_name(), name);
    return false;
  }
  // Also false when the method throws; the failure is logged there.
  return guarded_call(type_name(), name, [&] { entry->call(*this); });
}

void Component::invoke(std::string_view method, float delay) {
  // The due time is absolute: a delay of 2 at time 10 gives 12. The interval -1 marks a single
  // call, as 0 means every frame.
  world().scheduler().add_invoke(*this, method, world().time().now() + delay, -1.0);
}

void Component::invoke_repeating(std::string_view method, float first_delay, float interval) {
  if (interval <= 0.0f) log_error("{}.{}: repeat interval {} is not positive; called every frame",
                                  type_name(), method, interval);
  world().scheduler().add_invoke(*this, method, world().time().now() + first_delay,
                                 interval > 0.0f ? interval : 0.0);
}

void Component::cancel_invokes() { world().scheduler().cancel_invokes(*this); }
void Component::cancel_invoke(std::string_view method) {
  // An empty name cancels nothing; cancel_invokes() is the way to drop them all.
  if (!method.empty()) world().scheduler().cancel_invokes(*this, method);
}
bool Component::is_invoking(std::string_view method) const {
  return world().scheduler().is_invoking(*this, method);
}

void Component::start_routine(Routine routine, std::string_view name) {
  if (!object().live()) {
    log_error("{}: routine {} not started: the object is dormant", type_name(), name);
    return;
  }
  world().scheduler().start_routine(*this, std::move(routine), std::string(name), world().time().now());
}

void Component::start_routine(std::string_view name, float argument) {
  const MethodTable* table = methods();
  const MethodEntry* entry = table ? table->find(name) : nullptr;
  if (!entry || !entry->routine) {
    log_error("{} has no routine {}", type_name(), name);
    return;
  }
  Routine routine;
  // Creating the routine may throw, in which case nothing is started.
  if (guarded_call(type_name(), name, [&] { routine = entry->routine(*this, argument); }))
    start_routine(std::move(routine), name);
}

void Component::stop_routine(std::string_view name) {
  if (!name.empty()) world().scheduler().stop_routines(*this, name);
}
void Component::stop_all_routines() { world().scheduler().stop_routines(*this); }

}  // namespace engine
