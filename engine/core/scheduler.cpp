/*
 * Runs delayed method calls and coroutines for components, driven by the times passed to run_due
 * and run_fixed_step. Cancelling or stopping just sets a flag, and entries are erased after the
 * loop, so indexes stay valid while callbacks add or cancel work. start_routine takes the
 * coroutine frame out of its Routine, and from then on the scheduler must destroy it: in resume
 * when it ends, in collect_ended when it was stopped, or in clear.
 */
#include "engine/core/scheduler.h"

#include "engine/core/component.h"
#include "engine/core/dispatch.h"

#include <algorithm>

namespace engine {

void Scheduler::add_invoke(Component& owner, std::string_view method, double due, double interval) {
  invokes_.push_back({Ref<Component>(owner), std::string(method), due, interval});
}

void Scheduler::cancel_invokes(const Component& owner, std::string_view method) {
  for (Invoke& i : invokes_)
    if (i.owner.raw() == &owner && (method.empty() || i.method == method)) i.cancelled = true;
}

bool Scheduler::is_invoking(const Component& owner, std::string_view method) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& i) {
    return !i.cancelled && i.owner && i.owner.raw() == &owner && (method.empty() || i.method == method);
  });
}

// The first segment runs at once, inside this call; the routine is stored only if it then
// suspends.
void Scheduler::start_routine(Component& owner, Routine routine, std::string name, double now) {
  if (!routine) return;
  RunningRoutine running{Ref<Component>(owner), &owner.object(), std::move(name), routine.release()};
  if (resume(running, now)) routines_.push_back(std::move(running));
}

// True means the routine is suspended and the caller keeps it; on false its frame is already
// destroyed and the handle must not be used again.
bool Scheduler::resume(RunningRoutine& r, double now) {
  Component* owner = r.owner.get();
  if (!owner || r.ended) {
    r.handle.destroy();
    return false;
  }
  r.handle.promise().wait = WaitKind::none;
  r.handle.resume();
  auto& promise = r.handle.promise();
  // An exception also leaves the coroutine done, so failure has to be tested first or the error
  // would go unreported.
  if (promise.failure) {
    report_callback_failure(owner->type_name(), r.name, promise.failure);
    r.handle.destroy();
    return false;
  }
  if (r.handle.done()) {
    r.handle.destroy();
    return false;
  }
  r.due = promise.wait == WaitKind::seconds ? now + promise.wait_seconds : now;
  return true;
}

void Scheduler::stop_routines(const Component& owner, std::string_view name) {
  for (RunningRoutine& r : routines_)
    if (r.owner.raw() == &owner && (name.empty() || r.name == name)) r.ended = true;
}

void Scheduler::stop_routines_of_object(const SceneObject& object) {
  for (RunningRoutine& r : routines_)
    if (r.object == &object) r.ended = true;
}

std::size_t Scheduler::routine_count() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                [](const RunningRoutine& r) { return !r.ended; }));
}

void Scheduler::run_due(double now) {
  // Calls added while this pass runs wait for the next frame.
  const std::size_t count = invokes_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (invokes_[i].cancelled || invokes_[i].due > now + 1e-5) continue;
    Component* owner = invokes_[i].owner.get();
    if (!owner) {
      invokes_[i].cancelled = true;
      continue;
    }
    std::string method = invokes_[i].method;
    // A negative interval means one shot, and a positive one skips missed turns: due 1.0 with
    // interval 0.5 at now 2.2 moves to 2.5 and is called once.
    if (invokes_[i].interval < 0.0) {
      invokes_[i].cancelled = true;
    } else if (invokes_[i].interval == 0.0) {
      invokes_[i].due = now + 1e-6;  // every frame
    } else {
      while (invokes_[i].due <= now + 1e-5) invokes_[i].due += invokes_[i].interval;
    }
    owner->call_method(method);  // may add invokes: index access only from here on
  }
  std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled || !i.owner; });
  resume_where(now, WaitKind::seconds);
  resume_where(now, WaitKind::frame);
}

void Scheduler::run_fixed_step(double now) { resume_where(now, WaitKind::fixed_step); }

void Scheduler::resume_where(double now, WaitKind kind) {
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RunningRoutine& r = routines_[i];
    if (r.ended || !r.handle || r.handle.promise().wait != kind) continue;
    if (kind == WaitKind::seconds && r.due > now + 1e-5) continue;
    // resume sets due to now for frame waits, so a routine that has just reached next_frame in the
    // seconds pass is not resumed again by the frame pass.
    if (kind != WaitKind::seconds && r.due >= now) continue;  // not in the frame it was set
    // Copy out: resuming may start routines and grow the vector.
    RunningRoutine current = std::move(routines_[i]);
    // If the routine ends, resume has destroyed its frame; the emptied slot keeps collect_ended
    // from destroying it twice.
    routines_[i].handle = {};
    routines_[i].ended = true;
    if (resume(current, now)) routines_[i] = std::move(current);
  }
  collect_ended();
}

void Scheduler::collect_ended() {
  for (RunningRoutine& r : routines_)
    if (r.ended && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
  std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

void Scheduler::clear() {
  invokes_.clear();
  for (RunningRoutine& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
}

}  // namespace engine
