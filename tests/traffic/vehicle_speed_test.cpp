// The traffic car's choice of target speed and braking (cruise, bend, follow, stop, release, the
// overtaking decision) and the red-light hold, on a car built in code whose steps are called
// one by one.
#include "engine/math/constants.h"
#include "fixtures/traffic_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using engine::SceneObject;
using traffic_test::TrafficWorld;

struct Ahead {
  SceneObject* object;
  KrVehicleAI* car;  // null unless the object ahead is a traffic car
};

// The tests write the car's state fields directly, call behaviour() once and read the fields back.
// No world time passes, so each result comes from a single decision.
struct Road : ::testing::Test {
  TrafficWorld t{false};
  std::vector<KrNodeManager*> road = t.path({{0, 0, 50}, {0, 0, 100}});
  // Disabled: the tests call its steps themselves.
  KrVehicleAI& car = t.car({0, 0, 0}, 0, road[0], {}, [](KrVehicleAI& ai) { ai.set_enabled(false); });

  // A body 8 m ahead moving at `speed` m/s, without gravity so it keeps its speed.
  Ahead body_ahead(float speed, bool traffic = false, bool ignore_overtake = true) {
    KrVehicleAI* other = nullptr;
    SceneObject* object = nullptr;
    if (traffic) {
      other = &t.car({0, 0, 8}, 0, road[0], {}, [&](KrVehicleAI& ai) {
        ai.set_enabled(false);
        ai.IgnoreOverTake = ignore_overtake;
      });
      object = &other->object();
    } else {
      object = &t.world.create_object("Body");
      object->transform().set_position({0, 0, 8});
      // A plain body gets a RigidBody but no collider, so it can be followed but cannot stand in
      // the list of incoming colliders.
      object->add_component<engine::RigidBody>();
    }
    auto* body = object->get_component<engine::RigidBody>();
    body->use_gravity = false;
    body->set_velocity({0, 0, speed});
    return {object, other};
  }
  // It has neither a body nor a collider, so there is no speed to copy from it. It serves the
  // cases where the car stops for something or merely holds it.
  SceneObject& still_object() {
    SceneObject& o = t.world.create_object("Still");
    o.transform().set_position({0, 0, 8});
    return o;
  }
};

// Each case brings its own check instead of a row of expected values, because the cases look at
// different fields of the car.
struct SpeedCase {
  const char* name;
  std::function<void(Road&)> given;
  std::function<void(Road&)> then;
};

class SpeedChoice : public Road, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedChoice, Behaviour) {
  // Any speed chosen by behaviour() replaces this value, so a case that still finds 23 afterwards
  // proves that the speed was left alone.
  car.topspeed = 23;  // neither the cruise nor the bend speed
  GetParam().given(*this);
  car.behaviour();
  GetParam().then(*this);
}

// This is the same rule as on trigger contact: half of the speed ahead, converted with
// speed_factor.
constexpr float half_of_ten_mps = 10 * engine::speed_factor * 0.5f;

// Cruise is 50 and the bend speed 30. The bend test looks at the signed steering value: 12 slows
// the car, 11 does not, and -40 does not either.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeedChoice,
    ::testing::Values(
        SpeedCase{"cruise_on_a_straight", [](Road&) {}, [](Road& r) { EXPECT_EQ(r.car.topspeed, 50); }},
        SpeedCase{"a_left_bend_never_slows", [](Road& r) { r.car.newsteer = -40; },
                  [](Road& r) { EXPECT_EQ(r.car.topspeed, 50); }},
        SpeedCase{"a_right_bend_slows_to_the_bend_speed", [](Road& r) { r.car.newsteer = 12; },
                  [](Road& r) { EXPECT_EQ(r.car.topspeed, 30); }},
        SpeedCase{"the_bend_threshold_is_strict", [](Road& r) { r.car.newsteer = 11; },
                  [](Road& r) { EXPECT_EQ(r.car.topspeed, 50); }},
        SpeedCase{"after_an_overtake_the_bend_leaves_the_speed",
                  [](Road& r) {
                    r.car.newsteer = 30;
                    r.car.dontalterspeed = true;
                    // An object has to be held here, because with nothing ahead behaviour() clears
                    // dontalterspeed. Without the flag, a steering value of 30 would bring the
                    // bend speed.
                    r.car.TriggerObject = &r.still_object();
                    r.car.TriggerDistance = 8;
                  },
                  [](Road& r) { EXPECT_EQ(r.car.topspeed, 23); }},
        SpeedCase{"returning_to_the_lane_leaves_the_speed", [](Road& r) { r.car.alignwithroad = true; },
                  [](Road& r) { EXPECT_EQ(r.car.topspeed, 23); }},
        SpeedCase{"follows_at_half_the_speed_ahead",
                  [](Road& r) {
                    r.car.TriggerObject = r.body_ahead(10).object;
                    // The distance is a field that behaviour() reads, not one it works out from
                    // the positions, so each case sets it to match the 8 m at which the object
                    // stands or to whatever distance it wants to test.
                    r.car.TriggerDistance = 8;
                    r.car.CopySpeed = true;
                    // Fast enough to go on following; the case with the same body ahead and a
                    // speed of 10 turns to braking instead.
                    r.car.currentspeed = 30;
                  },
                  [](Road& r) {
                    EXPECT_NEAR(r.car.topspeed, half_of_ten_mps, 1e-3f);
                    EXPECT_FALSE(r.car.triggerobjectbraking);
                  }},
        SpeedCase{"overtaking_drives_at_the_speed_modifier",
                  [](Road& r) {
                    r.car.TriggerObject = r.body_ahead(10).object;
                    r.car.TriggerDistance = 8;
                    r.car.CopySpeed = r.car.EnableAvoid = true;
                    // While EnableAvoid is set, this value becomes the target speed as it is,
                    // without halving or conversion, and replaces the speed copied from the body
                    // ahead.
                    r.car.Speedmodifier = 200;
                    r.car.currentspeed = 30;
                  },
                  [](Road& r) { EXPECT_EQ(r.car.topspeed, 200); }},
        SpeedCase{"following_slowly_turns_into_braking",
                  [](Road& r) {
                    r.car.TriggerObject = r.body_ahead(10).object;
                    r.car.TriggerDistance = 8;
                    r.car.CopySpeed = true;
                    r.car.currentspeed = 10;
                  },
                  [](Road& r) {
                    EXPECT_TRUE(r.car.triggerobjectbraking);
                    // The switch to braking leaves the target speed untouched, so neither the
                    // cruise speed nor half the speed ahead is written in this call.
                    EXPECT_EQ(r.car.topspeed, 23);
                    EXPECT_FALSE(r.car.returnmotor);  // from the next update on
                  }},
        SpeedCase{"stops_for_an_object_it_brakes_for",
                  [](Road& r) {
                    r.car.TriggerObject = &r.still_object();
                    r.car.TriggerDistance = 8;
                    r.car.triggerobjectbraking = true;
                  },
                  [](Road& r) { EXPECT_TRUE(r.car.returnmotor); }},
        SpeedCase{"releases_an_object_farther_than_15_m",
                  [](Road& r) {
                    r.car.TriggerObject = r.body_ahead(10).object;
                    // The body still stands 8 m away; the release follows from this field alone,
                    // which is just past the 15 m limit.
                    r.car.TriggerDistance = 15.5f;
                    r.car.CopySpeed = r.car.triggerobjectbraking = r.car.returntriggerstay = true;
                  },
                  [](Road& r) {
                    EXPECT_FALSE(r.car.TriggerObject);
                    EXPECT_FALSE(r.car.CopySpeed || r.car.triggerobjectbraking || r.car.returntriggerstay);
                    // Cruise speed returns in the same call as the release, not one update later.
                    EXPECT_EQ(r.car.topspeed, 50);
                    EXPECT_TRUE(r.car.returnmotor);  // decided before the release
                  }},
        SpeedCase{"while_overtaking_an_object_is_kept_up_to_20_m",
                  [](Road& r) {
                    r.car.TriggerObject = r.body_ahead(10).object;
                    r.car.TriggerDistance = 19.5f;
                    // EnableAvoid widens the limit from 15 to 20 m. Without it, the 19.5 m set
                    // above would already release the object.
                    r.car.CopySpeed = r.car.EnableAvoid = true;
                    r.car.currentspeed = 30;
                  },
                  [](Road& r) { EXPECT_TRUE(r.car.TriggerObject); }},
        SpeedCase{"while_overtaking_an_object_past_20_m_is_released",
                  [](Road& r) {
                    r.car.TriggerObject = r.body_ahead(10).object;
                    r.car.TriggerDistance = 20.5f;
                    r.car.CopySpeed = r.car.EnableAvoid = true;
                  },
                  [](Road& r) {
                    EXPECT_FALSE(r.car.TriggerObject);
                    EXPECT_FALSE(r.car.EnableAvoid);
                  }},
        SpeedCase{"an_inactive_object_is_released",
                  [](Road& r) {
                    SceneObject& gone = r.still_object();
                    // The object still exists, so the reference to it is not null. The car has to
                    // look at the active state to let go of it.
                    gone.set_active(false);
                    r.car.TriggerObject = &gone;
                    r.car.CopySpeed = r.car.EnableAvoid = r.car.triggerobjectbraking = true;
                  },
                  [](Road& r) {
                    EXPECT_FALSE(r.car.TriggerObject);
                    EXPECT_FALSE(r.car.CopySpeed || r.car.EnableAvoid || r.car.triggerobjectbraking);
                  }},
        SpeedCase{"a_destroyed_object_stops_the_following",
                  [](Road& r) {
                    // The body is created without a parent, so root() gives the body itself and
                    // destroying it removes what the car follows.
                    SceneObject& gone = r.body_ahead(10).object->root();
                    r.car.TriggerObject = &gone;
                    r.car.CopySpeed = true;
                    r.t.world.destroy(gone);
                  },
                  [](Road& r) {
                    EXPECT_FALSE(r.car.CopySpeed);
                    EXPECT_EQ(r.car.topspeed, 50);
                  }},
        SpeedCase{"nothing_ahead_clears_the_reverse_and_overtake_memory",
                  [](Road& r) { r.car.Hasreversed = r.car.dontalterspeed = r.car.triggerobjectbraking = true; },
                  [](Road& r) {
                    // Clearing Hasreversed is what allows a reverse for the next obstacle, since a
                    // contact starts none while it is set.
                    EXPECT_FALSE(r.car.Hasreversed || r.car.dontalterspeed || r.car.triggerobjectbraking);
                    EXPECT_TRUE(r.car.returnmotor);  // still braking this update
                  }},
        SpeedCase{"switched_off_changes_nothing",
                  [](Road& r) {
                    r.car.DisableSmartAI = true;
                    // With the switch off, this steering value would bring the bend speed and the
                    // braking flag would set returnmotor. Both must stay without effect.
                    r.car.newsteer = 30;
                    r.car.triggerobjectbraking = true;
                  },
                  [](Road& r) {
                    EXPECT_EQ(r.car.topspeed, 23);
                    EXPECT_FALSE(r.car.returnmotor);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The overtaking decision, taken while following a moving body past a node.

struct OvertakeCase {
  const char* name;
  const char* side;       // the target node's OverTakeType
  bool traffic_ahead;     // the body ahead is a traffic car ...
  bool ignore_overtake;   // ... that asks not to be overtaken
  float checkfirstdist;
  bool target_has_next;
  bool something_incoming;
  bool starts;
  // The sign gives the side, 4 for right and -4 for left. It stays at the 0 set by the test when
  // no overtake starts.
  float steersign;
};

class OvertakeDecision : public Road, public ::testing::WithParamInterface<OvertakeCase> {};

TEST_P(OvertakeDecision, StartsOnlyWhereTheRoadAndTheTrafficAllow) {
  const OvertakeCase& c = GetParam();
  road[0]->OverTakeType = c.side;
  // Without a next node the target is the end of the road, and no overtake may start there.
  if (!c.target_has_next) road[0]->NextNode.reset();
  const Ahead ahead = body_ahead(10, c.traffic_ahead, c.ignore_overtake);
  car.TriggerObject = ahead.object;
  car.TriggerDistance = 8;
  car.CopySpeed = true;
  // Well above the speed at which following turns into braking, so the call gets as far as the
  // overtaking decision.
  car.currentspeed = 40;
  car.checkfirstdist = c.checkfirstdist;
  car.steersign = 0;
  // One entry is enough to refuse the overtake, whichever object it belongs to. The collider is
  // taken from the object ahead, so the case needs a traffic car there: a plain body has none.
  if (c.something_incoming) car._collider.emplace_back(ahead.object->get_component<engine::Collider>());

  car.behaviour();

  EXPECT_EQ(car.EnableAvoid, c.starts);
  EXPECT_EQ(car.steersign, c.steersign);
}

// Each refusing row differs from a starting row in one condition only, so a failure points at that
// condition. For example, "too_close_to_the_node" is "right" with checkfirstdist 10 instead of 30,
// and "something_incoming" is "traffic_that_allows_it" with a filled list.
INSTANTIATE_TEST_SUITE_P(
    Table, OvertakeDecision,
    ::testing::Values(OvertakeCase{"right", "Right", false, false, 30, true, false, true, 4},
                      OvertakeCase{"left", "Left", false, false, 30, true, false, true, -4},
                      OvertakeCase{"none", "None", false, false, 30, true, false, false, 0},
                      OvertakeCase{"traffic_that_allows_it", "Right", true, false, 30, true, false, true, 4},
                      OvertakeCase{"traffic_that_ignores_overtakes", "Right", true, true, 30, true, false, false, 0},
                      OvertakeCase{"too_close_to_the_node", "Right", false, false, 10, true, false, false, 0},
                      OvertakeCase{"at_the_end_of_the_road", "Right", false, false, 30, false, false, false, 0},
                      OvertakeCase{"something_incoming", "Right", true, false, 30, true, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Road, AnOvertakeInProgressEndsPastANodeThatAllowsNone) {
  road[0]->OverTakeType = "None";
  car.TriggerObject = body_ahead(10).object;
  car.TriggerDistance = 8;
  // The overtake is set as already running, so this tests the node's veto on continuing rather
  // than on starting.
  car.CopySpeed = car.EnableAvoid = true;
  car.currentspeed = 40;
  car.behaviour();
  EXPECT_FALSE(car.EnableAvoid);
}

// ---- Traffic lights

TEST_F(Road, ARedLightHoldsTheCarUntilItTurnsOrTheCarLeavesAnyTrigger) {
  KrTrafficLghtCtrl& light = t.light({0, 0, 20});
  // Set by hand in place of the contact with a light's zone, which would find the controller and
  // store it here.
  car.trafficlightctrl = &light;
  light.red = true;
  car.behaviour();
  EXPECT_TRUE(car.returnmotor);

  light.red = false;  // green or yellow: vehicles stop only for red
  car.behaviour();
  EXPECT_FALSE(car.returnmotor);

  // The light is not red at this point, so only the obstacle can be the reason for the hold.
  car.triggerobjectbraking = true;  // an obstacle still counts inside the zone
  car.behaviour();
  EXPECT_TRUE(car.returnmotor);
  car.triggerobjectbraking = false;

  // Red again before the exit, so the car can be free at the end only because it forgot the light,
  // not because the light changed.
  light.red = true;
  SceneObject& elsewhere = t.world.create_object("Other trigger");
  // The collider has nothing to do with the light: leaving any trigger drops the known light.
  car.on_trigger_exit(elsewhere.add_component<engine::SphereCollider>());
  EXPECT_FALSE(car.trafficlightctrl);
  car.behaviour();
  EXPECT_FALSE(car.returnmotor);
}

TEST_F(Road, InsideALightsZoneTheCarKeepsItsReverseMemory) {
  KrTrafficLghtCtrl& light = t.light({0, 0, 20});
  car.trafficlightctrl = &light;
  // Nothing is held in TriggerObject, which outside a zone makes behaviour() clear this flag.
  // Knowing a light is what preserves it.
  car.Hasreversed = true;
  car.behaviour();
  EXPECT_TRUE(car.Hasreversed);
}

}  // namespace
