#pragma once
// Delayed calls by method name and timed routines, run in the frame loop after the ticks.
#include "engine/core/ref.h"
#include "engine/core/routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class SceneObject;

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler() { clear(); }

  // interval < 0: call once. Repeating calls stay on their own grid (due += interval) and fire at
  // most once per frame, so the rate does not drift with frame timing.
  void add_invoke(Component& owner, std::string_view method, double due, double interval);
  void cancel_invokes(const Component& owner, std::string_view method = {});
  bool is_invoking(const Component& owner, std::string_view method) const;

  // Runs the first segment now; keeps the routine if it waits.
  void start_routine(Component& owner, Routine routine, std::string name, double now);
  void stop_routines(const Component& owner, std::string_view name = {});
  // An object that becomes dormant ends the routines of its components.
  void stop_routines_of_object(const SceneObject& object);
  std::size_t routine_count() const;

  // Frame loop step: due delayed calls, then due routine resumptions.
  void run_due(double now);
  // Routines waiting for the next fixed step resume after it.
  void run_fixed_step(double now);
  // Frees the frames of routines that were stopped since the last pass.
  void collect_ended();
  void clear();

 private:
  struct Invoke {
    Ref<Component> owner;
    std::string method;
    double due;
    double interval;
    bool cancelled = false;
  };
  struct RunningRoutine {
    Ref<Component> owner;
    const SceneObject* object;
    std::string name;
    Routine::handle handle;
    double due = 0.0;
    bool ended = false;
  };

  // Resumes one routine segment; returns false when the routine is over.
  bool resume(RunningRoutine& routine, double now);
  void resume_where(double now, WaitKind kind);

  std::vector<Invoke> invokes_;
  std::vector<RunningRoutine> routines_;
};

}  // namespace engine
