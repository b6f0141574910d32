// The traffic car's steering target: the path, the overtaking manoeuvre (swing out, pass, skip
// to the next node) and the return to the lane, on a car built in code.
#include "fixtures/traffic_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using engine::SceneObject;
using traffic_test::TrafficWorld;

// Runs steering_target once for each table row and checks the angle, target and flags it leaves. A
// row's given function arranges the fixture, the shared test makes the call, and its then function
// reads the result. The rows cover path following, the swing out, the stretch beside the object,
// the skip to the next node and the return to the lane. No row runs a world frame, so everything
// stays where it was placed. The start values, such as this point for the target, are
// recognisable, which shows whether a field was written.
const glm::vec3 untouched{1, 2, 3};

struct Manoeuvre : ::testing::Test {
  // The members below are built in this order and depend on it: the road and the car live in this
  // world, and the car needs road[0] as its first node.
  TrafficWorld t{false};
  std::vector<KrNodeManager*> road = t.path({{0, 0, 50}, {0, 0, 100}});
  KrVehicleAI& car = t.car({0, 0, 0}, 0, road[0], {}, [](KrVehicleAI& ai) { ai.set_enabled(false); });
  SceneObject& other = t.world.create_object("Overtaken");

  Manoeuvre() {
    // Each node needs an overtaking node for the swing to go ahead; one row takes it away to show
    // the manoeuvre ending.
    for (KrNodeManager* node : road) node->OverTakeNode = &t.world.create_object("OvertakeNode", &node->object());
    car.Tar = untouched;
    // 99 is expected only where nothing may change, and 7 in newsteer only where the path steers,
    // so the final angle tells which branch ran.
    car.steerang = 99;
    car.newsteer = 7;
    car.currentspeed = 30;
    car.Speedmodifier = 100;
  }
  // Overtaking the object standing at `at` (x to the right of the car, z ahead).
  void overtaking(glm::vec3 at, const char* side = "Right") {
    // The car stands at the origin facing +Z, so world coordinates are also distances aside and
    // ahead of it.
    other.transform().set_position(at);
    road[0]->OverTakeType = side;
    car.TriggerObject = &other;
    car.CopySpeed = car.EnableAvoid = true;
    // The sign records the side swung out to, and the return steers against it.
    car.steersign = side == std::string("Left") ? -4 : 4;
  }
};

struct ManoeuvreCase {
  const char* name;
  std::function<void(Manoeuvre&)> given;
  std::function<void(Manoeuvre&)> then;
};

class SteeringTarget : public Manoeuvre, public ::testing::WithParamInterface<ManoeuvreCase> {};

TEST_P(SteeringTarget, Step) {
  GetParam().given(*this);
  car.steering_target();
  GetParam().then(*this);
}

const auto follows_the_path = [](Manoeuvre& m) {
  EXPECT_EQ(m.car.Tar, glm::vec3(0, 0, 50));
  EXPECT_EQ(m.car.steerang, 7);
};

INSTANTIATE_TEST_SUITE_P(
    Table, SteeringTarget,
    ::testing::Values(
        ManoeuvreCase{"follows_the_path", [](Manoeuvre&) {}, follows_the_path},
        ManoeuvreCase{"plain_following_without_the_smart_method",
                      [](Manoeuvre& m) {
                        // The object is in the way and avoidance is on, yet with the smart method
                        // off the car keeps to the path, and Speedmodifier becomes 1 instead of
                        // the 200 of a swing.
                        m.overtaking({0, 0, 8});
                        m.car.UseSmartAvoidMethod = false;
                      },
                      [](Manoeuvre& m) {
                        follows_the_path(m);
                        EXPECT_EQ(m.car.Speedmodifier, 1);
                        EXPECT_FALSE(m.car.manuever);
                      }},
        ManoeuvreCase{"swings_out_right_at_speed", [](Manoeuvre& m) { m.overtaking({0.5f, 0, 8}); },
                      [](Manoeuvre& m) {
                        EXPECT_TRUE(m.car.manuever);
                        // At speed 30 the swing is a gentle 5 degrees; the rows below 10 get 50
                        // instead.
                        EXPECT_EQ(m.car.steerang, 5);
                        EXPECT_EQ(m.car.Speedmodifier, 200);
                        EXPECT_EQ(m.car.prevouisOvertakedObject.get(), &m.other);
                        // The object at (0.5, 0, 8) is split into 8 m ahead and 0.5 m to the
                        // right.
                        EXPECT_NEAR(m.car.Triggerfwddot, 8, 1e-4f);
                        EXPECT_NEAR(m.car.sidedot, 0.5f, 1e-4f);
                        EXPECT_EQ(m.car.Tar, glm::vec3(0, 0, 50));  // the target keeps following the path
                      }},
        ManoeuvreCase{"swings_out_right_hard_when_slow",
                      [](Manoeuvre& m) {
                        m.overtaking({0.5f, 0, 8});
                        m.car.currentspeed = 9;
                      },
                      [](Manoeuvre& m) { EXPECT_EQ(m.car.steerang, 50); }},
        ManoeuvreCase{"right_uses_the_shift_speed",
                      [](Manoeuvre& m) {
                        m.overtaking({0.5f, 0, 8});
                        // Speed 15 is below the shift speed of 20, so the right swing is the hard
                        // one.
                        m.car.ShiftSteerSpeed = 20;
                        m.car.currentspeed = 15;
                      },
                      [](Manoeuvre& m) { EXPECT_EQ(m.car.steerang, 50); }},
        ManoeuvreCase{"left_uses_a_fixed_10",
                      [](Manoeuvre& m) {
                        m.overtaking({0.5f, 0, 8}, "Left");
                        // The same speeds as in the right-hand row, but the left side compares 15
                        // with its own 10 and stays gentle.
                        m.car.ShiftSteerSpeed = 20;
                        m.car.currentspeed = 15;
                      },
                      [](Manoeuvre& m) { EXPECT_EQ(m.car.steerang, -5); }},
        ManoeuvreCase{"swings_out_left_hard_when_slow",
                      [](Manoeuvre& m) {
                        m.overtaking({0.5f, 0, 8}, "Left");
                        m.car.currentspeed = 9;
                      },
                      [](Manoeuvre& m) { EXPECT_EQ(m.car.steerang, -50); }},
        ManoeuvreCase{"no_overtaking_node_ends_the_manoeuvre",
                      [](Manoeuvre& m) {
                        m.overtaking({0.5f, 0, 8});
                        m.road[0]->OverTakeNode.reset();
                        // Set beforehand so that the check can show it being cleared together with
                        // the other flags.
                        m.car.dontalterspeed = true;
                      },
                      [](Manoeuvre& m) {
                        EXPECT_FALSE(m.car.EnableAvoid || m.car.manuever || m.car.dontalterspeed);
                        EXPECT_FALSE(m.car.prevouisOvertakedObject);
                        EXPECT_EQ(m.car.Speedmodifier, 100);
                      }},
        ManoeuvreCase{"between_3_and_5_m_aside_keeps_swinging",
                      [](Manoeuvre& m) {
                        // 4 m to the left is inside the 3 to 5 m band. With the swing already
                        // under way, the angle stays at 5.
                        m.overtaking({-4, 0, 6});
                        m.car.manuever = true;
                      },
                      [](Manoeuvre& m) {
                        EXPECT_TRUE(m.car.manuever);
                        EXPECT_EQ(m.car.steerang, 5);
                      }},
        ManoeuvreCase{"between_3_and_5_m_aside_without_a_swing_drives_straight",
                      [](Manoeuvre& m) { m.overtaking({-4, 0, 6}); },
                      [](Manoeuvre& m) {
                        // The same place without a swing gives 0: neither the swing's 5 nor the
                        // path's 7.
                        EXPECT_FALSE(m.car.manuever);
                        EXPECT_EQ(m.car.steerang, 0);
                      }},
        ManoeuvreCase{"beside_the_object_the_path_steers_again",
                      [](Manoeuvre& m) {
                        // 5.5 m aside is past the 5 m limit, so the swing ends although the object
                        // is still 2 m ahead.
                        m.overtaking({-5.5f, 0, 2});
                        m.car.manuever = true;
                      },
                      [](Manoeuvre& m) {
                        EXPECT_FALSE(m.car.manuever);
                        EXPECT_EQ(m.car.steerang, 7);
                      }},
        ManoeuvreCase{"passed_by_more_than_15_m_skips_to_the_next_node",
                      [](Manoeuvre& m) { m.overtaking({-4, 0, -15.5f}); },
                      [](Manoeuvre& m) {
                        // 15.5 m behind is just over the limit of 15. The avoiding flags are
                        // dropped, and alignwithroad starts the return to the lane.
                        EXPECT_EQ(m.car.TargetNode.get(), m.road[1]);
                        EXPECT_FALSE(m.car.EnableAvoid || m.car.CopySpeed);
                        EXPECT_TRUE(m.car.dontalterspeed && m.car.alignwithroad);
                        EXPECT_TRUE(m.car.object().live());
                      }},
        ManoeuvreCase{"passed_at_the_end_of_the_road_goes_home",
                      [](Manoeuvre& m) {
                        m.overtaking({-4, 0, -15.5f});
                        m.car.TargetNode = m.road[1];
                        // The helper sets the side on road[0] only, so the new target needs its
                        // own. road[1] has no next node, and skipping past it takes the car out of
                        // traffic.
                        m.road[1]->OverTakeType = "Right";
                      },
                      [](Manoeuvre& m) { EXPECT_FALSE(m.car.object().live()); }},
        ManoeuvreCase{"a_manoeuvre_without_an_object_changes_nothing",
                      [](Manoeuvre& m) {
                        m.overtaking({0, 0, 8});
                        // The flags still ask for a manoeuvre, but without an object the call
                        // leaves even the path target and the angle alone.
                        m.car.TriggerObject.reset();
                      },
                      [](Manoeuvre& m) {
                        EXPECT_EQ(m.car.steerang, 99);
                        EXPECT_EQ(m.car.Tar, untouched);
                        EXPECT_FALSE(m.car.manuever);
                      }},
        // Back into the lane: steer against the side swung out to until within 2.87 m of the
        // overtaken object's line.
        ManoeuvreCase{"returns_left_after_passing_on_the_right",
                      [](Manoeuvre& m) {
                        m.other.transform().set_position({-4, 0, -20});
                        m.car.prevouisOvertakedObject = &m.other;
                        m.car.alignwithroad = true;
                        m.car.steersign = 4;
                      },
                      [](Manoeuvre& m) {
                        // The object lies 4 m to the left, more than 2.87, so the return goes on.
                        // The positive steersign means the car went right, and it now steers left
                        // with -15.
                        EXPECT_NEAR(m.car.triggerside, -4, 1e-4f);
                        EXPECT_EQ(m.car.steerang, -15);
                        EXPECT_TRUE(m.car.alignwithroad);
                        EXPECT_EQ(m.car.Tar, glm::vec3(0, 0, 50));
                      }},
        ManoeuvreCase{"returns_right_after_passing_on_the_left",
                      [](Manoeuvre& m) {
                        m.other.transform().set_position({4, 0, -20});
                        m.car.prevouisOvertakedObject = &m.other;
                        m.car.alignwithroad = true;
                        m.car.steersign = -4;
                      },
                      [](Manoeuvre& m) { EXPECT_EQ(m.car.steerang, 15); }},
        ManoeuvreCase{"back_in_the_lane",
                      [](Manoeuvre& m) {
                        // 2.8 m is within the limit, so the return ends, and the path already
                        // steers in the same call.
                        m.other.transform().set_position({-2.8f, 0, -20});
                        m.car.prevouisOvertakedObject = &m.other;
                        m.car.alignwithroad = true;
                        m.car.steersign = 4;
                      },
                      [](Manoeuvre& m) {
                        EXPECT_FALSE(m.car.alignwithroad);
                        follows_the_path(m);
                      }},
        ManoeuvreCase{"the_overtaken_object_is_gone",
                      [](Manoeuvre& m) { m.car.alignwithroad = true; },
                      [](Manoeuvre& m) {
                        // With no overtaken object there is no line to measure against; the flag
                        // is dropped and the path takes over at once.
                        EXPECT_FALSE(m.car.alignwithroad);
                        follows_the_path(m);
                      }},
        ManoeuvreCase{"while_returning_no_swing",
                      [](Manoeuvre& m) {
                        // At 10 m behind, the object is not yet passed by 15 m, so both states
                        // apply. The return decides the angle, while Speedmodifier still rises to
                        // 200.
                        m.overtaking({-4, 0, -10});
                        m.car.prevouisOvertakedObject = &m.other;
                        m.car.alignwithroad = true;
                      },
                      [](Manoeuvre& m) {
                        EXPECT_EQ(m.car.steerang, -15);
                        EXPECT_FALSE(m.car.manuever);
                        EXPECT_EQ(m.car.Speedmodifier, 200);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
