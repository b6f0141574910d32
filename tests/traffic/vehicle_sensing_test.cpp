// What the traffic car makes of its trigger contacts: which objects it follows or brakes for,
// traffic lights, the incoming-object scan, letting go of a bodiless object, and the reverse.
#include "engine/core/log.h"
#include "engine/math/constants.h"
#include "fixtures/traffic_world.h"
#include "traffic/side_sensors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using engine::Collider;
using engine::SceneObject;
using traffic_test::TrafficWorld;

// Members are initialised in the order they are declared, and each needs the one before it: the
// path is built in the world, and the car is given the first node of that path. Declaring the car
// above the road would read the vector before it exists.
struct Sensing : ::testing::Test {
  TrafficWorld t{false};
  std::vector<KrNodeManager*> road = t.path({{0, 0, 50}, {0, 0, 100}});
  // Disabled: its frame steps stay out of the way; contacts are delivered by hand.
  KrVehicleAI& car = t.car({0, 0, 0}, 0, road[0], {}, [](KrVehicleAI& ai) {
    ai.set_enabled(false);
    ai.CarRb = ai.object().get_component<engine::RigidBody>();
    ai.CarRb->use_gravity = false;  // no ground: it stays where it is
  });

  // Traffic has a body and no tag, the player and the common trigger have a tag and no body, and
  // an untagged thing has neither. That separates what is noticed by its tag from what is noticed
  // by its place under the AI root.
  enum class Kind { traffic, player, common, untagged };

  // The collider a contact would report. Traffic is a body under the "AI" root whose collider
  // sits on a child, so the followed object must be the body's, not the collider's.
  Collider& thing(Kind kind, glm::vec3 at, float speed = 0) {
    SceneObject& o = t.world.create_object("Thing", kind == Kind::traffic ? t.ai_root : nullptr);
    o.transform().set_position(at);
    if (kind == Kind::player) o.set_tag("Player");
    if (kind == Kind::common) o.set_tag("CommonTrigger");
    // The kinds without a body return here, so attached_rigidbody() is null for them and the
    // collider sits on the object itself.
    if (kind != Kind::traffic) return o.add_component<engine::BoxCollider>();
    auto& body = o.add_component<engine::RigidBody>();
    body.use_gravity = false;
    body.set_velocity({0, 0, speed});
    return t.world.create_object("Bumper", &o).add_component<engine::BoxCollider>();
  }
  // A reverse waits in a scheduler routine before it moves the car, so a test can tell that one
  // was started by comparing this count before and after a contact, without running time.
  std::size_t routines() { return t.world.scheduler().routine_count(); }
};

struct EntryCase {
  const char* name;
  Sensing::Kind kind;
  glm::vec3 at;
  float speed;  // m/s
  std::function<void(Sensing&)> given;
  // Being sensed means that fwddot and side were recorded; being followed means that the object
  // became TriggerObject. They are separate results: traffic 5.5 m ahead is sensed but not
  // followed, and a common trigger 3 m ahead is not followed yet still starts a reverse.
  bool sensed, followed, copy_speed, braking, reverses;
};

class Entry : public Sensing, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(Entry, AcceptsWhatIsAheadWithinTheLimits) {
  const EntryCase& c = GetParam();
  car.topspeed = 50;
  if (c.given) c.given(*this);
  // Read after the case's setup, because a case may fill TriggerObject itself. An object that is
  // not accepted must leave exactly this value, be it null or an earlier object.
  const SceneObject* before = car.TriggerObject.get();
  Collider& other = thing(c.kind, c.at, c.speed);
  const std::size_t routines_before = routines();

  car.on_trigger_enter(other);

  EXPECT_TRUE(car.callsensor);
  if (c.sensed) {
    // The car stands at the origin facing along z, so the offsets along its own axes equal the
    // world coordinates. The player at {-2, 0, 9} must give fwddot 9 and side -2.
    EXPECT_NEAR(car.fwddot, c.at.z, 1e-4f);
    EXPECT_NEAR(car.side, c.at.x, 1e-4f);
  } else {
    EXPECT_EQ(car.fwddot, 0);
  }
  // The followed object is the one that holds the rigid body if there is one, otherwise the
  // collider's own object.
  SceneObject& body_object = other.attached_rigidbody() ? other.attached_rigidbody()->object() : other.object();
  if (c.followed) EXPECT_EQ(car.TriggerObject.get(), &body_object);
  else EXPECT_EQ(car.TriggerObject.get(), before);
  EXPECT_EQ(car.CopySpeed, c.copy_speed);
  // Copying takes half the other's speed after conversion with speed_factor, so 10 m/s ahead gives
  // 10 * speed_factor * 0.5. In the other cases the 50 set above has to survive.
  if (c.copy_speed) EXPECT_NEAR(car.topspeed, c.speed * engine::speed_factor * 0.5f, 1e-3f);
  else EXPECT_EQ(car.topspeed, 50);
  EXPECT_EQ(car.triggerobjectbraking, c.braking);
  EXPECT_EQ(car.returnmotor, c.braking);
  // Braking for an object also raises the body's drag to 50 in the contact itself; a contact that
  // brings no braking leaves it at 0.
  EXPECT_EQ(car.CarRb->drag, c.braking ? 50 : 0);
  EXPECT_EQ(routines() - routines_before, c.reverses ? 1u : 0u);
}

const auto reverse_on = [](Sensing& s) { s.car.UseReverse = true; };

// The rows sit on both sides of each limit. Ahead, 5.5 m is too close to follow and 6 m is
// accepted; aside, 9.9 m is accepted and 10 m is not. A reverse starts at 6 m ahead but not at 7
// m, and it ignores the limits for following, as the rows at 3 m ahead and 12 m aside show.
INSTANTIATE_TEST_SUITE_P(
    Table, Entry,
    ::testing::Values(
        EntryCase{"moving_traffic_is_followed", Sensing::Kind::traffic, {0, 0, 8}, 10, {}, true, true, true, false, false},
        EntryCase{"slow_traffic_is_braked_for", Sensing::Kind::traffic, {1, 0, 8}, 2, {}, true, true, false, true, false},
        EntryCase{"the_player_is_braked_for", Sensing::Kind::player, {-2, 0, 9}, 0, {}, true, true, false, true, false},
        EntryCase{"a_common_trigger_is_braked_for", Sensing::Kind::common, {0, 0, 6}, 0, {}, true, true, false, true, false},
        EntryCase{"untagged_objects_are_not_sensed", Sensing::Kind::untagged, {0, 0, 8}, 0, {}, false, false, false, false, false},
        EntryCase{"5_5_m_ahead_is_too_close", Sensing::Kind::traffic, {0, 0, 5.5f}, 10, {}, true, false, false, false, false},
        EntryCase{"10_m_aside_is_too_far", Sensing::Kind::traffic, {10, 0, 8}, 10, {}, true, false, false, false, false},
        EntryCase{"just_within_the_side_limit", Sensing::Kind::traffic, {-9.9f, 0, 8}, 10, {}, true, true, true, false, false},
        EntryCase{"behind_is_ignored", Sensing::Kind::traffic, {0, 0, -8}, 10, {}, true, false, false, false, false},
        EntryCase{"close_ahead_reverses", Sensing::Kind::common, {0, 0, 6}, 0, reverse_on, true, true, false, true, true},
        EntryCase{"too_close_to_follow_still_reverses", Sensing::Kind::common, {0, 0, 3}, 0, reverse_on, true, false, false, false, true},
        EntryCase{"too_far_aside_still_reverses", Sensing::Kind::common, {12, 0, 6}, 0, reverse_on, true, false, false, false, true},
        EntryCase{"7_m_ahead_does_not_reverse", Sensing::Kind::common, {0, 0, 7}, 0, reverse_on, true, true, false, true, false},
        EntryCase{"no_reverse_inside_a_lights_zone", Sensing::Kind::common, {0, 0, 6}, 0,
                  [](Sensing& s) {
                    s.car.UseReverse = true;
                    // This is the same obstacle as in the row that reverses; knowing a traffic
                    // light is the one difference, and it suppresses the reverse while the braking
                    // stays.
                    s.car.trafficlightctrl = &s.t.light({0, 0, 30});
                  },
                  true, true, false, true, false},
        EntryCase{"one_reverse_per_obstacle", Sensing::Kind::common, {0, 0, 6}, 0,
                  [](Sensing& s) {
                    s.car.UseReverse = true;
                    s.car.Hasreversed = true;
                  },
                  true, true, false, true, false},
        EntryCase{"switched_off_records_but_reacts_to_nothing", Sensing::Kind::traffic, {0, 0, 6}, 0,
                  [](Sensing& s) {
                    s.car.UseReverse = true;
                    s.car.DisableSmartAI = true;
                  },
                  true, false, false, false, false},
        EntryCase{"a_second_object_is_ignored", Sensing::Kind::traffic, {0, 0, 8}, 10,
                  [](Sensing& s) { s.car.TriggerObject = &s.t.world.create_object("First"); },
                  false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sensing, WhileCopyingASpeedAStillObjectBringsNoBraking) {
  // Set without a followed object, so the contact is still accepted. The still object takes the
  // TriggerObject slot, but the braking that a common trigger otherwise brings is left out.
  car.CopySpeed = true;
  Collider& still = thing(Kind::common, {0, 0, 8});
  car.on_trigger_enter(still);
  EXPECT_EQ(car.TriggerObject.get(), &still.object());
  EXPECT_FALSE(car.triggerobjectbraking || car.returnmotor);
}

// Three levels keep the zone, its parent and its root distinct, each with its own controller. The
// parent's one must win, and only the winner is told about the car through LastVeh.
TEST_F(Sensing, ALightZoneIsTakenFromTheZoneItsRootOrItsParentTheLastFoundWinning) {
  SceneObject& junction = t.world.create_object("Junction");
  SceneObject& group = t.world.create_object("Group", &junction);
  SceneObject& zone = t.world.create_object("Zone", &group);
  zone.set_tag("TrafficLight");
  auto& on_root = junction.add_component<KrTrafficLghtCtrl>();
  auto& on_parent = group.add_component<KrTrafficLghtCtrl>();
  auto& on_zone = zone.add_component<KrTrafficLghtCtrl>();
  auto& collider = zone.add_component<engine::BoxCollider>();

  car.on_trigger_enter(collider);
  EXPECT_EQ(car.trafficlightctrl.get(), &on_parent);
  EXPECT_EQ(on_parent.LastVeh.get(), &car.object());
  EXPECT_FALSE(on_zone.LastVeh || on_root.LastVeh);

  // A zone without a controller keeps the light the car already knows, and reports to it again.
  on_parent.LastVeh.reset();
  // This zone has no parent and no controller, so the lookup finds nothing. LastVeh was emptied
  // before, so finding the car there again proves a second report.
  SceneObject& bare = t.world.create_object("Bare zone");
  bare.set_tag("TrafficLight");
  car.on_trigger_enter(bare.add_component<engine::BoxCollider>());
  EXPECT_EQ(car.trafficlightctrl.get(), &on_parent);
  EXPECT_EQ(on_parent.LastVeh.get(), &car.object());
}

TEST_F(Sensing, TheIncomingScanListsOtherBodiesAheadWhileFollowing) {
  Collider& followed = thing(Kind::traffic, {0, 0, 8}, 10);
  Collider& incoming = thing(Kind::traffic, {3, 0, 30});
  thing(Kind::traffic, {3, 0, -10});  // behind
  thing(Kind::common, {0, 0, 20});    // static
  thing(Kind::traffic, {0, 0, 60});   // out of reach

  car.incoming_object_scan();
  EXPECT_TRUE(car._collider.empty()) << "nothing is listed while nothing is followed";

  car.on_trigger_enter(followed);
  // The contact fills the list itself, as no frame step runs here. The followed car is also a body
  // ahead, yet it is left out. The size is asserted first because the next line reads element 0.
  ASSERT_EQ(car._collider.size(), 1u);
  EXPECT_EQ(car._collider[0].get(), &incoming);
}

TEST_F(Sensing, ABodilessObjectThatLeftIsReleasedOnceMoreThan4MAway) {
  Collider& obstacle = thing(Kind::common, {0, 0, 8});
  car.on_trigger_enter(obstacle);
  ASSERT_EQ(car.TriggerObject.get(), &obstacle.object());
  // Its first call would come only after 100 s. Were it left running, the last check of this test
  // would still find the call pending.
  car.invoke_repeating("InvokeRemovePlayer", 100, 100);  // cancelled by the exit

  obstacle.transform().set_position({0, 0, 3.9f});
  car.on_trigger_exit(obstacle);
  t.run(0.2f);
  EXPECT_TRUE(car.TriggerObject) << "checked after 0.1 s, within 4 m";

  obstacle.transform().set_position({0, 0, 4.2f});
  t.run(4.8f);  // 5.0 s after the exit: the second check is still due
  EXPECT_TRUE(car.TriggerObject);
  t.run(0.2f);
  EXPECT_FALSE(car.TriggerObject);
  EXPECT_FALSE(car.triggerobjectbraking);

  // With nothing left to release the repeating call ends itself.
  EXPECT_TRUE(car.is_invoking("InvokeRemovePlayer"));
  t.run(5.1f);
  EXPECT_FALSE(car.is_invoking("InvokeRemovePlayer"));
}

TEST_F(Sensing, LeavingATriggerOfABodyOrOfAnotherObjectStartsNoRelease) {
  Collider& traffic = thing(Kind::traffic, {0, 0, 8}, 10);
  car.on_trigger_enter(traffic);
  car.on_trigger_exit(traffic);  // it has a body
  // At 2 m, and without a body, only its not being the followed object keeps the exit from
  // starting a release.
  Collider& other = thing(Kind::common, {0, 0, 2});
  car.on_trigger_exit(other);  // not the followed object
  EXPECT_FALSE(car.is_invoking("InvokeRemovePlayer"));
  EXPECT_FALSE(car.callsensor);
}

// The runs add up to 1.96, 2.02, 2.38 and 2.44 s. The reverse therefore begins at about 2 s and
// lasts about 0.4 s, and the braking is lifted for just that time.
TEST_F(Sensing, ReversesOnceTwoSecondsAfterAnObstacleCloseAheadThenBrakes) {
  engine::LogCapture log;
  car.UseReverse = true;
  car.on_trigger_enter(thing(Kind::common, {0, 0, 6}));
  ASSERT_TRUE(car.triggerobjectbraking);

  t.run(1.96f);
  EXPECT_FALSE(car.Reverse);
  t.run(0.06f);
  EXPECT_TRUE(car.Reverse);
  EXPECT_FALSE(car.triggerobjectbraking || car.returnmotor);
  t.run(0.36f);
  EXPECT_TRUE(car.Reverse);
  t.run(0.06f);
  EXPECT_FALSE(car.Reverse);
  EXPECT_TRUE(car.Hasreversed && car.triggerobjectbraking);
  EXPECT_EQ(log.count_containing("stop"), 1);

  // The next obstacle close ahead starts no second reverse.
  car.TriggerObject.reset();
  // The slot had to be emptied first, since a contact is ignored while another object is held.
  // Hasreversed is still set because behaviour(), which clears it, is not run here.
  car.on_trigger_enter(thing(Kind::common, {0, 0, 6}));
  t.run(3);
  EXPECT_FALSE(car.Reverse);
  EXPECT_EQ(log.count_containing("stop"), 1);
}

TEST_F(Sensing, AReverseThatFindsTheMemorySetDoesNothing) {
  car.UseReverse = true;
  car.on_trigger_enter(thing(Kind::common, {0, 0, 6}));
  // The order matters: set before the contact, the flag would keep the routine from starting at
  // all. Here the routine is already waiting and meets the flag when it wakes.
  car.Hasreversed = true;  // e.g. another reverse finished meanwhile
  t.run(2.5f);
  EXPECT_FALSE(car.Reverse);
  EXPECT_TRUE(car.triggerobjectbraking);
}

TEST(SideSensors, RaisedByObstaclesLoweredByAnyExit) {
  engine::World world;
  auto& sensor = world.create_object("Side").add_component<KrSideSensors>();
  SceneObject& obstacle = world.create_object("Obstacle");
  obstacle.set_tag("Obstacles");
  auto& obstacle_collider = obstacle.add_component<engine::BoxCollider>();
  auto& other = world.create_object("Other").add_component<engine::BoxCollider>();

  sensor.on_trigger_enter(other);
  EXPECT_FALSE(sensor.avoid);
  sensor.on_trigger_enter(obstacle_collider);
  EXPECT_TRUE(sensor.avoid);
  // The obstacle has not left, yet the exit of an unrelated collider lowers the flag: the sensor
  // neither counts contacts nor looks at the tag on exit.
  sensor.on_trigger_exit(other);
  EXPECT_FALSE(sensor.avoid);
}

}  // namespace
