// Level A with its traffic, run in this process for ten minutes of game time.
#include "app/headless_runner.h"
#include "app/outcome.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "traffic/spawning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct LevelRun {
  engine::World world;
  app::RunOptions options;
  std::optional<app::Driver> driver;
  app::OutcomeWatch outcome;

  explicit LevelRun(unsigned long long seed) {
    options.content_dir = BUSGAME_SOURCE_DIR "/content";
    options.scene = "2";
    options.seed = seed;
    options.autopilot = true;
    driver.emplace(options);
    app::start_world(world, options);
  }
  void frame() {
    driver->before_frame(world);
    world.run_frame(options.frame_time);
    outcome.sample(world);
  }
};

// Ten minutes of game time: the autopilot drives to the goal and waits there while traffic goes on
// around the bus. Nothing is logged as an error, no object is made or destroyed, the pools keep
// their entries, and vehicles come and go again and again.
TEST(LevelTraffic, TenMinutesOfLevelAKeepFixedPoolsRecycling) {
  engine::LogCapture log;
  LevelRun run(1);
  const KrSpawnManager* spawner = run.world.find_component<KrSpawnManager>();
  ASSERT_NE(spawner, nullptr);
  std::vector<engine::Ref<engine::SceneObject>> pool(spawner->SpawnedVeh.begin(), spawner->SpawnedVeh.end());
  pool.insert(pool.end(), spawner->SpawnedBikes.begin(), spawner->SpawnedBikes.end());
  ASSERT_EQ(spawner->SpawnedVeh.size(), 10u);
  ASSERT_EQ(spawner->SpawnedBikes.size(), 10u);
  const std::size_t objects = run.world.objects().size();

  std::vector<int> placed(pool.size(), 0);
  std::vector<bool> active(pool.size(), false);
  int most_active = 0;
  const int frames = static_cast<int>(600 / run.options.frame_time);
  for (int i = 0; i < frames; ++i) {
    run.frame();
    int now_active = 0;
    for (std::size_t k = 0; k < pool.size(); ++k) {
      ASSERT_TRUE(pool[k]) << "pool entry " << k << " destroyed at " << run.world.time().now() << " s";
      const bool live = pool[k]->active_self();
      placed[k] += live && !active[k];
      active[k] = live;
      now_active += live;
    }
    most_active = std::max(most_active, now_active);
  }

  EXPECT_EQ(run.outcome.outcome(), "success");
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
  EXPECT_EQ(run.world.objects().size(), objects);
  std::vector<engine::Ref<engine::SceneObject>> now(spawner->SpawnedVeh.begin(), spawner->SpawnedVeh.end());
  now.insert(now.end(), spawner->SpawnedBikes.begin(), spawner->SpawnedBikes.end());
  EXPECT_EQ(now, pool) << "the same entries";
  // A queue waits behind the bus at the goal for good; the rest of the traffic keeps coming and going.
  int reused = 0, placements = 0;
  for (int n : placed) {
    reused += n >= 2;
    placements += n;
  }
  EXPECT_GE(reused, 15) << "entries back in their pool and out again";
  EXPECT_GE(placements, 100);
  EXPECT_GE(most_active, 12);
}

}  // namespace
