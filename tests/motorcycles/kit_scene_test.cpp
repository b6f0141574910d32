// The motorcycle kit scene as the content tool wrote it: the rideable bike driven from the
// keyboard, and the traffic bikes riding their loop.
#include "engine/core/log.h"
#include "engine/input/keys.h"
#include "engine/scene/scene_file.h"
#include "fixtures/bike_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using bike_test::frame;
using bike_test::lean_of;
using engine::Key;
using Controller = UL_MotorCycleController;

// Loads the kit scene and runs it in fixed frames, sorting its controllers into one ridden bike
// and a list of traffic bikes. The ridden bike is steered only by key events sent to the world's
// input, and its lean, speed and drift flag are read back between runs. The traffic bikes get no
// input and are measured after every frame for distance and roll.
struct KitScene : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  Controller* ridden = nullptr;
  std::vector<Controller*> traffic;

  KitScene() {
    engine::load_scene_file(world, std::string(BUSGAME_SOURCE_DIR) + "/content/scenes/kit_motorcycle.json");
    for (Controller* bike : world.find_components<Controller>()) {
      if (bike->GetControllerType == Controller::ControllerType::AI) traffic.push_back(bike);
      else ridden = bike;
    }
  }

  // A key stays down over any number of frames until it is sent again with false.
  void hold(Key key, bool down) { world.input().key_event(key, down); }
  // Frames of 0.02 s, calling `each` after every frame.
  void run(float seconds, const std::function<void()>& each = [] {}) {
    // Rounded, because 0.3 / 0.02 in floats can land just beside 15 and cutting it off could lose
    // a frame.
    for (long i = 0, n = std::lround(seconds / frame); i < n; ++i) {
      world.run_frame(frame);
      each();
    }
  }
};

TEST_F(KitScene, TheRiddenBikeAcceleratesLeansAndDriftsFromTheKeyboard) {
  ASSERT_NE(ridden, nullptr);
  ASSERT_TRUE(ridden->object().compare_tag("Player"));
  run(0.5f);
  hold(Key::W, true);
  run(3);
  // The drift step further down relies on this speed being passed.
  EXPECT_GT(ridden->CurrentSpeed, ridden->KillDriftSpeed) << "accelerates";
  EXPECT_NEAR(lean_of(ridden->transform()), 0, 3);

  float deepest = 0;
  bool drifted = false;
  // Both values build up over the runs that use this: the drift flag stays set once seen, and the
  // lean keeps its largest positive value, so a lean to the right would leave it at 0.
  const auto watch = [&] {
    deepest = std::max(deepest, lean_of(ridden->transform()));
    drifted |= ridden->IsDrifting;
  };
  hold(Key::A, true);  // to the left: the lean is positive
  run(1, watch);
  EXPECT_GT(deepest, 19);
  EXPECT_LT(deepest, 21);
  EXPECT_FALSE(drifted);

  hold(Key::Space, true);  // brake and throttle above the drift speed
  run(0.3f, watch);
  EXPECT_TRUE(drifted);
  hold(Key::Space, false);
  hold(Key::A, false);
  hold(Key::W, false);
  run(4);
  EXPECT_FALSE(ridden->IsDrifting);
  EXPECT_NEAR(lean_of(ridden->transform()), 0, 3) << "upright again";
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

TEST_F(KitScene, ADroppedBikeFallsOnItsSide) {
  ASSERT_NE(ridden, nullptr);
  hold(Key::W, true);
  hold(Key::D, true);
  run(2);
  // The fall is only meaningful from a real lean to the right, so the test stops here without one.
  // Both keys stay down while control is lost.
  ASSERT_LT(lean_of(ridden->transform()), -10);
  ridden->LooseControl = true;
  run(3);
  EXPECT_LT(lean_of(ridden->transform()), -60);
}

TEST_F(KitScene, TheTrafficBikesRideTheirLoopUpright) {
  ASSERT_EQ(traffic.size(), 2u);
  std::vector<float> ridden_distance(traffic.size(), 0.0f), worst_roll(traffic.size(), 0.0f);
  std::vector<glm::vec3> last;
  // Starting from the present positions keeps the first frame from adding a false jump.
  for (Controller* bike : traffic) last.push_back(bike->transform().position());
  run(30, [&] {
    for (std::size_t i = 0; i < traffic.size(); ++i) {
      const glm::vec3 here = traffic[i]->transform().position();
      // Path length is added up frame by frame, as a loop can bring a bike back near its start. At
      // 10 m/s a frame adds 0.2 m, and 1500 frames make 300 m.
      ridden_distance[i] += glm::distance(here, last[i]);
      last[i] = here;
      // The angle is wrapped first, so that one just under 360 degrees counts as a slight roll and
      // not as almost a full turn.
      worst_roll[i] = std::max(worst_roll[i], std::abs(Controller::wrapangle(traffic[i]->transform().euler_angles().z)));
    }
  });
  for (std::size_t i = 0; i < traffic.size(); ++i) {
    EXPECT_TRUE(traffic[i]->object().live());
    EXPECT_NEAR(ridden_distance[i], 30 * 10, 10) << "10 m/s all the way round";
    EXPECT_LT(worst_roll[i], 1);
    EXPECT_LT(std::abs(traffic[i]->transform().position().y), 0.1f) << "on the road";
  }
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

}  // namespace
