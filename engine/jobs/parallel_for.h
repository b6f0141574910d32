#pragma once
// Data-parallel jobs over arrays of transforms, run on the TBB worker threads. The main thread
// fills the job's arrays, schedules it, and completes it within the same tick:
//
//   JobHandle job = schedule_parallel_for(transforms, [&](std::size_t i, TransformAccess& t) {...});
//   job.complete();  // blocks; afterwards the arrays hold the results
//
// Element i may read and write only slot i of the job's arrays and, through TransformAccess, read
// its transform's world position and write its world rotation. Nothing else of the engine may be
// touched from an element, and no transform of the array may be an ancestor of another whose
// rotation is written (a child's world rotation reads its parents').
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <utility>

namespace engine {

class Transform;

// What an element may do with its own transform. Dormant objects' transforms work the same.
class TransformAccess {
 public:
  explicit TransformAccess(Transform& transform) : transform_(transform) {}
  glm::vec3 position() const;
  void set_rotation(glm::quat rotation);

 private:
  Transform& transform_;
};

// A scheduled job. complete() blocks until every element has run and rethrows the first exception
// an element threw; the destructor completes a job that was not completed.
class JobHandle {
 public:
  JobHandle();
  JobHandle(JobHandle&&) noexcept;
  JobHandle& operator=(JobHandle&&) noexcept;
  ~JobHandle();

  void complete();
  bool pending() const { return static_cast<bool>(state_); }

  // Runs run(begin, end) over the ranges of [0, count) on the worker threads. The typed
  // schedule_parallel_for below is the way in.
  static JobHandle schedule_ranges(std::size_t count, std::function<void(std::size_t, std::size_t)> run);

 private:
  struct State;
  void complete_quietly() noexcept;
  std::unique_ptr<State> state_;
};

// Schedules element(i, access to *transforms[i]) for every i; the element is copied and called from
// several threads at once. The transforms (none null) and all that the element reads or writes
// through references must outlive complete().
template <class Element>
JobHandle schedule_parallel_for(std::span<Transform* const> transforms, Element element) {
  return JobHandle::schedule_ranges(transforms.size(), [transforms, element](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      TransformAccess access(*transforms[i]);
      element(i, access);
    }
  });
}

// Schedules and completes at once.
template <class Element>
void parallel_for(std::span<Transform* const> transforms, Element element) {
  schedule_parallel_for(transforms, std::move(element)).complete();
}

}  // namespace engine
