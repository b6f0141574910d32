// Parallel jobs over transforms: every element runs once, on several worker threads, and sees only
// its own transform.
#include "engine/core/world.h"
#include "engine/jobs/parallel_for.h"
#include "engine/math/rotation.h"

#include <gtest/gtest.h>

#include <tbb/info.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using engine::Transform;
using engine::TransformAccess;

// The pointers are borrowed from objects that `world` holds, so they are good only as long as the
// fixture lives.
struct Transforms : ::testing::Test {
  engine::World world;
  std::vector<Transform*> transforms;

  // TEST_F constructs the fixture without arguments, so the count needs its default.
  explicit Transforms(int n = 200) {
    engine::SceneObject& parent = world.create_object("parent");
    parent.transform().set_position({0, 0, 100});
    parent.transform().set_euler_angles({0, 45, 0});
    for (int i = 0; i < n; ++i) {
      // Children of a turned parent, and some dormant: world values must still be right.
      engine::SceneObject& o = world.create_object("element", &parent);
      o.transform().set_local_position({static_cast<float>(i), 0, 0});
      if (i % 3 == 0) o.set_active(false);
      transforms.push_back(&o.transform());
    }
  }
};

TEST_F(Transforms, EveryElementRunsOnceOnSeveralThreadsAndWritesItsOwnRotation) {
  // With a single hardware thread the check for two thread ids below could not be met.
  if (tbb::info::default_concurrency() < 2) GTEST_SKIP() << "one hardware thread";
  const std::size_t n = transforms.size();
  // The counters start at 0. They are atomic so that an element run twice on different threads is
  // counted correctly.
  std::vector<std::atomic<int>> runs(n);
  std::vector<glm::vec3> positions(n);
  std::mutex ids_mutex;
  std::set<std::thread::id> ids;

  engine::JobHandle job = engine::schedule_parallel_for(transforms, [&](std::size_t i, TransformAccess& t) {
    ++runs[i];
    positions[i] = t.position();
    t.set_rotation(engine::from_euler({0, static_cast<float>(i), 0}));
    {
      std::lock_guard lock(ids_mutex);  // the test's own bookkeeping, not the element's data
      ids.insert(std::this_thread::get_id());
    }
    // Long enough that idle workers steal part of the range.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  });
  // The job writes to locals captured by reference, so it must have finished before they are read
  // below.
  job.complete();

  EXPECT_FALSE(job.pending());
  EXPECT_GE(ids.size(), 2u);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(runs[i].load(), 1) << "element " << i;
    // The world position seen on a worker must match the one read here. Turning an element does
    // not move it, so the later rotation write does not disturb this.
    EXPECT_NEAR(glm::distance(positions[i], transforms[i]->position()), 0.0f, 1e-4f);
    EXPECT_TRUE(engine::rotations_equal(transforms[i]->rotation(), engine::from_euler({0, static_cast<float>(i), 0})))
        << "element " << i;
  }
}

TEST_F(Transforms, AnEmptyArrayIsAJobWithNothingToDo) {
  std::atomic<int> runs = 0;
  engine::parallel_for(std::span<Transform* const>(), [&](std::size_t, TransformAccess&) { ++runs; });
  EXPECT_EQ(runs.load(), 0);
}

// An exception thrown on a worker is kept and rethrown by complete(). That uses it up: the handle
// is no longer pending, and a second complete() does nothing.
TEST_F(Transforms, AFailingElementReachesTheCallerAtComplete) {
  engine::JobHandle job = engine::schedule_parallel_for(transforms, [](std::size_t i, TransformAccess&) {
    if (i == 7) throw std::runtime_error("element 7");
  });
  EXPECT_THROW(job.complete(), std::runtime_error);
  EXPECT_FALSE(job.pending());
  EXPECT_NO_THROW(job.complete());
}

TEST_F(Transforms, ADroppedHandleStillWaitsForItsElements) {
  // Declared outside the inner block, so the counters outlive the job. The handle's destructor has
  // to wait, or the loop below would find zeros.
  std::vector<std::atomic<int>> runs(transforms.size());
  {
    engine::JobHandle job = engine::schedule_parallel_for(transforms, [&](std::size_t i, TransformAccess&) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      ++runs[i];
    });
  }
  for (const auto& r : runs) ASSERT_EQ(r.load(), 1);
}

}  // namespace
