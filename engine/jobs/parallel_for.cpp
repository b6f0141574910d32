/*
 * Runs jobs on TBB behind a movable handle that owns the task group. Scheduling starts one task
 * that splits the range among workers; completing, destroying or assigning over a handle waits for
 * that task, so its group is not destroyed while work is running.
 */
#include "engine/jobs/parallel_for.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <exception>

namespace engine {

glm::vec3 TransformAccess::position() const { return transform_.position(); }

void TransformAccess::set_rotation(glm::quat rotation) { transform_.set_rotation(rotation); }

struct JobHandle::State {
  tbb::task_group group;
};

JobHandle::JobHandle() = default;
JobHandle::JobHandle(JobHandle&&) noexcept = default;

JobHandle& JobHandle::operator=(JobHandle&& other) noexcept {
  if (this != &other) {
    // The old job has to finish before its state is replaced; a failure is logged because this
    // operator is noexcept.
    complete_quietly();
    state_ = std::move(other.state_);
  }
  return *this;
}

JobHandle::~JobHandle() { complete_quietly(); }

void JobHandle::complete() {
  if (!state_) return;
  // Taken first, so that a rethrown failure still leaves the handle completed.
  const std::unique_ptr<State> state = std::move(state_);
  state->group.wait();
}

void JobHandle::complete_quietly() noexcept {
  try {
    complete();
  } catch (const std::exception& e) {
    log_error("job failed and was never completed: {}", e.what());
  } catch (...) {
    log_error("job failed and was never completed");
  }
}

JobHandle JobHandle::schedule_ranges(std::size_t count, std::function<void(std::size_t, std::size_t)> run) {
  JobHandle handle;
  handle.state_ = std::make_unique<State>();
  handle.state_->group.run([count, run = std::move(run)] {
    // The inner lambda can refer to run by reference because parallel_for blocks until its ranges
    // are done.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count),
                      [&run](const tbb::blocked_range<std::size_t>& r) { run(r.begin(), r.end()); });
  });
  return handle;
}

}  // namespace engine
