// Outcomes of a level: success three seconds after the first touch of the zone, failure at once.
#include "engine/audio/audio_source.h"
#include "engine/core/dispatch.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/contacts.h"
#include "game/missions.h"

#include <gtest/gtest.h>

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::World;

// Calls the bus's trigger and collision callbacks by hand, then steps the world and reads which
// panels are active. The zone component and the crash component share one driving interface, and
// either outcome hides it. Success waits in the scheduler and needs frames to arrive, while
// failure takes effect inside the callback. The last two tests build their own worlds for the
// crash sound and the blinking marker, which also depend on time moving frame by frame.
struct Outcome : ::testing::Test {
  // Members are initialised in declaration order and the ones below create their objects in this
  // world, so it has to stay first. Likewise each object must come before the line that adds a
  // component to it.
  World world;
  SceneObject& bus = world.create_object("Bus");
  SceneObject& success_panel = world.create_object("SuccessPanel");
  SceneObject& fail_panel = world.create_object("FailPanel");
  SceneObject& driving = world.create_object("UI_Driving");
  SceneObject& zone = world.create_object("MissionZone");
  engine::BoxCollider& zone_collider = zone.add_component<engine::BoxCollider>();
  SceneObject& car = world.create_object("Car");
  engine::BoxCollider& car_collider = car.add_component<engine::BoxCollider>();
  Ontrigerstayy& on_zone = bus.add_component<Ontrigerstayy>();
  twosceneload& on_crash = bus.add_component<twosceneload>();

  Outcome() {
    success_panel.set_active(false);
    fail_panel.set_active(false);
    zone.set_tag("Missionsuccess");
    zone_collider.is_trigger = true;
    car.set_tag("AIVehicle");
    on_zone.missioncomplete = Ref<SceneObject>(success_panel);
    on_zone.Driving = Ref<SceneObject>(driving);
    on_crash.gamefail = Ref<SceneObject>(fail_panel);
    on_crash.Driving = Ref<SceneObject>(driving);
  }
  engine::Collision hit(engine::Collider& c) { return engine::Collision{&c, nullptr, &c.object(), {}, {}}; }
  // Frames of one fixed step each, as the physics would report a one-step overlap in the first.
  void run_steps(int n) {
    // At 0.02 s a frame, 50 steps are one second and 150 are the three seconds of the success
    // delay.
    for (int i = 0; i < n; ++i) world.run_frame(0.02f);
  }
};

TEST_F(Outcome, SuccessComesThreeSecondsAfterTheFirstTouchingStep) {
  // This frame puts the touch at 0.02 s, so the delay is shown to run from the touch and not from
  // the start of the world. After 149 more steps the clock reads 3.00 s and the panel is still
  // hidden; the next step, at 3.02 s, shows it.
  world.run_frame(0.02f);
  on_zone.on_trigger_stay(zone_collider);  // grazed for one step only
  run_steps(149);
  EXPECT_FALSE(success_panel.active_self());
  run_steps(1);
  EXPECT_TRUE(success_panel.active_self());
  EXPECT_FALSE(driving.active_self());
}

TEST_F(Outcome, OtherTriggersStartNothing) {
  zone.set_tag("TrafficLight");
  on_zone.on_trigger_stay(zone_collider);
  EXPECT_EQ(world.scheduler().routine_count(), 0u);
  // Four seconds, one more than the delay, so a success that had been started would have shown by
  // now.
  run_steps(200);
  EXPECT_FALSE(success_panel.active_self());
}

TEST_F(Outcome, AHitOnTrafficFailsAtOnceAndALaterSuccessStillShows) {
  on_zone.on_trigger_stay(zone_collider);
  run_steps(50);
  on_crash.on_collision_enter(hit(car_collider));
  EXPECT_TRUE(fail_panel.active_self());
  EXPECT_FALSE(driving.active_self());
  EXPECT_FALSE(success_panel.active_self());
  // 50 and 101 steps make 151 since the touch, just past the 150 needed. The crash in between does
  // not cancel the waiting success.
  run_steps(101);
  EXPECT_TRUE(success_panel.active_self());  // both panels live together
  EXPECT_TRUE(fail_panel.active_self());
}

TEST_F(Outcome, OnlyAIVehicleTagsFail) {
  car.set_tag("AIBike");
  on_crash.on_collision_enter(hit(car_collider));
  EXPECT_FALSE(fail_panel.active_self());
  EXPECT_TRUE(driving.active_self());
}

TEST_F(Outcome, AnEmptyFailPanelLeavesTheDrivingInterfaceLive) {
  on_crash.gamefail.reset();
  // The callback fails on the empty panel and the guard reports false. The driving interface is
  // still live afterwards, which holds only while the callback reaches for the panel before it
  // hides the interface; the other order would leave the player with neither.
  EXPECT_FALSE(engine::guarded_call("twosceneload", "on_collision_enter",
                                    [&] { on_crash.on_collision_enter(hit(car_collider)); }));
  EXPECT_TRUE(driving.active_self());
}

TEST(FinishCrash, RestartsTheCrashSoundOnEveryFinishHit) {
  World world;
  world.begin_batch();  // fields set before the object comes alive, as a scene file does
  SceneObject& bus = world.create_object("Bus");
  auto& sound = bus.add_component<engine::AudioSource>();
  // With no sound at awake, the play count at the end comes from the two hits alone.
  sound.play_on_awake = false;
  auto& crash = bus.add_component<soundwithtagcrash>();
  world.end_batch();
  SceneObject& barrier = world.create_object("Barrier");
  barrier.set_tag("Finish");
  auto& barrier_collider = barrier.add_component<engine::BoxCollider>();
  world.run_frame(0.02f);
  // The test never assigns this field: the component has picked up the audio source on its own
  // object by the end of the first frame.
  ASSERT_EQ(crash.buscrash.get(), &sound);
  engine::Collision hit{&barrier_collider, nullptr, &barrier, {}, {}};
  crash.on_collision_enter(hit);
  // The sound has to move past zero first, or the return to exactly zero after the second hit
  // would prove nothing.
  world.run_frame(0.1f);
  EXPECT_TRUE(sound.is_playing());
  EXPECT_GT(sound.time(), 0.0f);
  crash.on_collision_enter(hit);
  EXPECT_EQ(sound.time(), 0.0f);
  EXPECT_EQ(sound.plays(), 2);
}

TEST(Blinking, FlipsAtZeroThenEveryThreeTenths) {
  World world;
  SceneObject& marker = world.create_object("Marker");
  auto& blinker = world.create_object("Blinker").add_component<BlinkingObjects>();
  blinker.blinking = Ref<SceneObject>(marker);
  std::vector<double> flips;
  std::vector<bool> states;
  bool last = marker.active_self();
  // The state is sampled once a frame, so two flips inside one frame would go unseen; at 0.3 s
  // apart they are 15 frames from each other. The flips come at 0.02, 0.32, 0.62 and 0.92 s, and a
  // fifth at 1.22 s would fall after the loop.
  for (int i = 0; i < 50; ++i) {  // one second in 0.02 s frames
    world.run_frame(0.02f);
    if (marker.active_self() != last) {
      flips.push_back(world.time().now());
      states.push_back(marker.active_self());
    }
    last = marker.active_self();
  }
  ASSERT_EQ(flips.size(), 4u);
  EXPECT_NEAR(flips[0], 0.02, 1e-6);  // the first frame: the call due at 0 s
  EXPECT_NEAR(flips[1], 0.32, 1e-6);
  EXPECT_NEAR(flips[2], 0.62, 1e-6);
  EXPECT_NEAR(flips[3], 0.92, 1e-6);
  EXPECT_EQ(states, (std::vector<bool>{false, true, false, true}));  // authored live: hidden first
}

}  // namespace
