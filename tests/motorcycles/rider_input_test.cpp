// Rider input: the scene's input manager forwards the engine's own input, and the rider input
// component feeds the bike from it every physics step.
#include "engine/core/log.h"
#include "fixtures/bike_world.h"

#include <gtest/gtest.h>

namespace {

using bike_test::BikeWorld;
using bike_test::frame;
using engine::Key;

TEST(RiderInput, TheManagerAnswersRawOrSmoothedAxesAndKeys) {
  BikeWorld t;
  auto& manager = *t.world.find_component<KrCrossPlatformInputManager>();
  // The key event is posted before the run, so the frame that follows is the first to see W held.
  t.world.input().key_event(Key::W, true);
  t.run(frame);
  // The raw axis jumps to 1 with the key, whereas the smoothed one must equal the engine's own
  // value, which is still climbing.
  EXPECT_EQ(manager.GetAxis("Vertical", true), 1);
  EXPECT_NEAR(manager.GetAxis("Vertical", false), t.world.input().axis("Vertical"), 1e-6f);
  EXPECT_LT(manager.GetAxis("Vertical", false), 0.5f) << "smoothed: it takes a while to reach 1";
  EXPECT_TRUE(manager.GetKey(Key::W));
  EXPECT_TRUE(manager.GetKeyDown(Key::W));
  t.run(frame);
  EXPECT_TRUE(manager.GetKey(Key::W));
  // GetKeyDown reports the press for one frame, so the second frame with W still held must answer
  // false while GetKey stays true.
  EXPECT_FALSE(manager.GetKeyDown(Key::W));
}

TEST(RiderInput, FeedsThrottleSteeringAndBrakeSmoothedEveryPhysicsStep) {
  BikeWorld t;
  UL_MotorCycleController& bike = t.ridden_bike({0, 0, 0});
  auto& control = bike.object().add_component<UL_MotorCycleControl>();
  t.world.input().key_event(Key::W, true);
  t.world.input().key_event(Key::Left, true);
  t.world.input().key_event(Key::Space, true);
  // One frame is enough for the component to find its controller and copy the axes, and short
  // enough that the smoothed values are still below 1.
  t.run(frame);
  EXPECT_EQ(control.motorCycleController.get(), &bike);
  const engine::Input& input = t.world.input();
  EXPECT_FLOAT_EQ(bike.Accel, input.axis("Vertical"));
  EXPECT_FLOAT_EQ(bike.Lerp, input.axis("Horizontal"));
  EXPECT_FLOAT_EQ(bike.shoebrake, input.axis("Jump"));
  EXPECT_GT(bike.Accel, 0);
  EXPECT_LT(bike.Lerp, 0);
  EXPECT_LT(bike.Accel, 1) << "not the raw axis";
}

TEST(RiderInput, WithoutAnInputManagerEveryStepFails) {
  BikeWorld t;
  // The manager goes before the bike is built, so the component has none to find from its first
  // step on.
  t.world.destroy(t.world.find_component<KrCrossPlatformInputManager>()->object());
  UL_MotorCycleController& bike = t.ridden_bike({0, 0, 0});
  bike.object().add_component<UL_MotorCycleControl>();
  engine::LogCapture log;
  t.run(3 * frame);
  // Three frames give three messages: the failed lookup is tried again in every step rather than
  // given up after the first.
  EXPECT_EQ(log.count_containing("null reference: KrCrossPlatformInputManager"), 3);
}

}  // namespace
