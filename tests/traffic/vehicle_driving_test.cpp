// The traffic car's frame steps on a car built in code: set-up, node check, motor with traction
// control, steering balance, steering, wheel alignment and regulation.
#include "engine/math/constants.h"
#include "fixtures/traffic_world.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using engine::SceneObject;
using traffic_test::CarDesign;
using traffic_test::TrafficWorld;

// Calls the car's frame steps one at a time and reads each result from the car's fields, wheels
// and body. The Steps fixture holds the world and a road of two nodes; idle_car builds a car with
// its component disabled, so the test decides when a step runs. Tests that depend on ground
// contact call settle first, then set their inputs, then call the step. The balance and alignment
// tables build on the same fixture.
glm::quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

struct Steps : ::testing::Test {
  TrafficWorld t;
  std::vector<KrNodeManager*> road = t.path({{0, 0, 50}, {0, 0, 100}});

  // A car whose frame steps the test calls itself.
  KrVehicleAI& idle_car(const CarDesign& design = {}, glm::vec3 at = {0, 0, 0}) {
    // The steps work on CarRb, so the callback fills it in for a car that is disabled; the set-up
    // test covers an enabled car, which has it after its first frame.
    return t.car(at, 0, road[0], design, [](KrVehicleAI& ai) {
      ai.set_enabled(false);
      ai.CarRb = ai.object().get_component<engine::RigidBody>();
    });
  }
  void settle() { t.run(0.5f); }
};

TEST_F(Steps, SetsItselfUpAtCreationAndBeforeTheFirstFrame) {
  t.add_player({0, 0, -20});
  KrVehicleAI& car = t.car({0, 0, 0}, 0, road[0], {}, [](KrVehicleAI& ai) {
    ai.topspeed = 44;
    ai.EngineTorque = 900;
    ai.Speedmodifier = 7;
  });
  // No frame has run in this test yet, so these values come from creation: 44 and 900 are copied
  // to the backups, while the 7 in Speedmodifier gives way to 100.
  EXPECT_EQ(car.backuptopspeed, 44);
  EXPECT_EQ(car.tempforce, 900);
  EXPECT_EQ(car.player.get(), t.player);
  EXPECT_FALSE(car.EnableAvoid);
  EXPECT_EQ(car.Speedmodifier, 100);

  auto& body = *car.object().get_component<engine::RigidBody>();
  // Read before the frame, because the expected centre of mass is an offset of 0.3 downwards from
  // this value and not a fixed point.
  const glm::vec3 derived = body.center_of_mass();
  // The entry is put in so that the empty list after the frame shows it was cleared.
  car._collider.emplace_back(car.object().get_component<engine::Collider>());
  t.world.run_frame(traffic_test::frame);
  EXPECT_EQ(car.CarRb.get(), &body);
  EXPECT_EQ(car.backdrag, 5);
  EXPECT_EQ(body.solver_iterations, 10);
  EXPECT_LT(glm::distance(body.center_of_mass(), derived + glm::vec3(0, -0.3f, 0)), 1e-5f);
  EXPECT_TRUE(car._collider.empty());
}

TEST_F(Steps, TheNodeCheckMovesOnWithin10MAndTheEndOfTheRoadSendsTheCarHome) {
  KrVehicleAI& car = idle_car();
  // At 50 seconds the call does not come due here; it is scheduled so that its cancellation can be
  // seen at the end.
  car.invoke_repeating("InvokeRemovePlayer", 50, 50);
  // The limit is strict: exactly 10 keeps the node and 9.9 moves on. The test writes the distance
  // itself, although the node is really 50 m away.
  car.checkfirstdist = 10;
  car.node_check();
  EXPECT_EQ(car.TargetNode.get(), road[0]);

  // This value stays for the next call too, which therefore counts road[1] as reached at once.
  car.checkfirstdist = 9.9f;
  car.node_check();
  EXPECT_EQ(car.TargetNode.get(), road[1]);
  EXPECT_TRUE(car.object().live());

  car.node_check();  // road[1] ends the road
  EXPECT_FALSE(car.object().active_self());
  EXPECT_FALSE(car.is_invoking("InvokeRemovePlayer"));
}

TEST_F(Steps, WithoutATargetTheNodeCheckDoesNothing) {
  KrVehicleAI& car = idle_car();
  car.TargetNode.reset();
  car.node_check();
  // A missing target must not be taken for the end of the road, which would send the car home.
  EXPECT_TRUE(car.object().live());
}

TEST_F(Steps, TheMotorDrivesReversesOrLocksEveryWheel) {
  KrVehicleAI& car = idle_car({.engine_torque = 1800});
  const auto every_wheel = [&](float motor, float brake) {
    for (auto* wheels : {&car.frontwheel, &car.rearwheel})
      for (auto& w : *wheels) {
        EXPECT_EQ(w->motor_torque, motor);
        EXPECT_EQ(w->brake_torque, brake);
      }
  };
  // One car goes through the three modes in turn, so each check also shows that the mode before
  // left nothing behind: the full brake and the drag of 10 must be gone once it drives.
  car.returnmotor = true;
  car.motor();
  every_wheel(0, engine::largest_float);
  EXPECT_EQ(car.CarRb->drag, 10);

  car.returnmotor = false;
  car.motor();
  // Each wheel gets half of the 1800 torque. Reverse expects -1000, which is not the forward value
  // negated.
  every_wheel(900, 0);
  EXPECT_EQ(car.CarRb->drag, 0.5f);

  car.Reverse = true;
  car.motor();
  every_wheel(-1000, 0);
}

TEST_F(Steps, TractionControlGivesTorqueBackInStepsUpToLessThanAStepAboveItsCeiling) {
  KrVehicleAI& car = idle_car({.engine_torque = 100}, {0, 30, 0});  // in the air: no slip
  // The ceiling is the design's 100. 97 is below it, so a step of 5 is added and gives 102; 102 is
  // above it, so the second call adds nothing.
  car.EngineTorque = 97;
  car.motor();
  EXPECT_EQ(car.EngineTorque, 102);
  car.motor();
  EXPECT_EQ(car.EngineTorque, 102);
}

TEST_F(Steps, TractionControlCutsTorqueWhileTheWheelsSpinButNeverBelowZero) {
  KrVehicleAI& car = idle_car({.engine_torque = 200, .grip = 0});  // no grip: the wheels spin freely
  settle();
  float last = car.EngineTorque, lowest = last;
  for (int frame = 0; frame < 100; ++frame) {
    car.motor();
    const float step = car.EngineTorque - last;
    // The torque may stay or move by one step of 5 either way, so a cut and a give-back are both
    // accepted. From 200 it takes 40 cuts to reach 0, well within the 100 frames.
    EXPECT_TRUE(step == 0 || std::abs(step) == 5) << "torque changed by " << step;
    EXPECT_GE(car.EngineTorque, 0);
    // The lowest value is kept because the torque can be given back after it has reached 0.
    lowest = std::min(lowest, car.EngineTorque);
    last = car.EngineTorque;
    // The world runs after each call so that the next one sees wheel spin caused by the new
    // torque.
    t.world.run_frame(traffic_test::frame);
  }
  EXPECT_EQ(lowest, 0) << "the spinning wheels outlast the cut down to nothing";
}

struct BalanceCase {
  const char* name;
  float newsteer, yaw, old_rot;
  bool airborne;
  // Half the change of heading: from 0 to 4 gives 2, and from 359 to 356 gives -1.5. It is 0 where
  // the velocity must stay as it was.
  float turned_by;  // degrees the velocity turns
  // The new heading is stored even when the change is too large to act on, as with 10.5, or with
  // 358 after 2, which counts as 356 degrees. Gentle steering and a wheel in the air leave the old
  // value.
  float old_rot_after;
};

class SteeringBalance : public Steps, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(SteeringBalance, TurnsTheVelocityAfterTheHeadingInHardTurnsOnTheGround) {
  const BalanceCase& c = GetParam();
  KrVehicleAI& car = idle_car();
  settle();
  if (c.airborne) {
    car.transform().set_position({0, 30, 0});
    // One frame is needed for the wheels to notice that they have left the ground.
    t.world.run_frame(traffic_test::frame);
  }
  // Heading, steering and velocity are set after the last frame, so physics cannot change them
  // before the step reads them.
  car.transform().set_rotation(yaw(c.yaw));
  car.newsteer = c.newsteer;
  car.OldRot = c.old_rot;
  const glm::vec3 v{0, 0, 10};
  car.CarRb->set_velocity(v);

  car.steering_balance();

  EXPECT_LT(glm::distance(car.CarRb->velocity(), yaw(c.turned_by) * v), 1e-3f);
  EXPECT_NEAR(car.OldRot, c.old_rot_after, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, SteeringBalance,
                         ::testing::Values(BalanceCase{"hard_right", 20, 4, 0, false, 2, 4},
                                           BalanceCase{"hard_left", -20, 356, 359, false, -1.5f, 356},
                                           BalanceCase{"gentle_steering", 14.9f, 4, 0, false, 0, 0},
                                           BalanceCase{"heading_crosses_north", 20, 358, 2, false, 0, 358},
                                           BalanceCase{"jump_of_10_degrees", 20, 10.5f, 0, false, 0, 10.5f},
                                           BalanceCase{"a_wheel_in_the_air", 20, 4, 0, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Steps, SteeringAimsTheFrontWheelsAndExpressesTheTargetInTheCarsFrame) {
  KrVehicleAI& car = idle_car();
  car.transform().set_rotation(yaw(90));  // facing +X: its right is -Z
  road[0]->transform().set_position({10, 0, 5});
  car.newsteer = 12;
  car.steering();
  EXPECT_EQ(car.Tar, glm::vec3(10, 0, 5));
  for (auto& w : car.frontwheel) EXPECT_EQ(w->steer_angle, 12);
  for (auto& w : car.rearwheel) EXPECT_EQ(w->steer_angle, 0);
  // The target is 10 m along the car's forward axis, +X, and 5 m towards +Z, which is its left,
  // hence -5 for x and 10 for z.
  EXPECT_LT(glm::distance(car.relativevec, glm::vec3(-5, 0, 10)), 1e-4f);
}

struct AlignmentCase {
  const char* name;
  float currentspeed;
  int front_models, rear_models;  // how many models the lists hold (each list is for two wheels)
  bool null_first_front;
  int aligned;  // models that follow their wheels, front ones first
};

class WheelAlignment : public Steps, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(WheelAlignment, ModelsFollowTheirWheelsUpToTheFirstMissingOne) {
  const AlignmentCase& c = GetParam();
  KrVehicleAI& car = idle_car();
  settle();
  // Collected before the lists are shortened, so a model taken out of its list can still be
  // checked for not having moved.
  std::vector<SceneObject*> models;
  for (auto* list : {&car.frontwheelmeshes, &car.rearwheelmeshes})
    for (auto& m : *list) {
      m->transform().set_position({0, 50, 0});  // far from every wheel
      models.push_back(m.get());
    }
  car.frontwheelmeshes.resize(static_cast<std::size_t>(c.front_models));
  car.rearwheelmeshes.resize(static_cast<std::size_t>(c.rear_models));
  if (c.null_first_front) car.frontwheelmeshes[0].reset();
  car.currentspeed = c.currentspeed;

  car.wheel_alignment();

  const std::vector<engine::WheelCollider*> wheels{car.frontwheel[0].get(), car.frontwheel[1].get(),
                                                   car.rearwheel[0].get(), car.rearwheel[1].get()};
  int aligned = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    glm::vec3 p;
    glm::quat q;
    wheels[i]->get_world_pose(p, q);
    // A model must be either at its wheel or still at height 50; any other height fails, so a
    // model cannot end up half moved.
    if (glm::distance(models[i]->transform().position(), p) < 1e-4f) ++aligned;
    else EXPECT_EQ(models[i]->transform().position().y, 50) << "model " << i << " moved elsewhere";
  }
  EXPECT_EQ(aligned, c.aligned);
}

// One front model out of two stops everything after it, so 1 is aligned. An empty front list is
// passed over instead, and the two rear models still follow. The speed limit lies between 0.08 and
// 0.09.
INSTANTIATE_TEST_SUITE_P(Table, WheelAlignment,
                         ::testing::Values(AlignmentCase{"all", 1, 2, 2, false, 4},
                                           AlignmentCase{"standing_still", 0.08f, 2, 2, false, 0},
                                           AlignmentCase{"just_rolling", 0.09f, 2, 2, false, 4},
                                           AlignmentCase{"a_missing_front_model_stops_all", 1, 1, 2, false, 1},
                                           AlignmentCase{"an_empty_front_reference_stops_all", 1, 2, 2, true, 0},
                                           AlignmentCase{"no_front_models_still_aligns_the_rear", 1, 0, 2, false, 2},
                                           AlignmentCase{"a_missing_rear_model", 1, 2, 1, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Steps, FarFromThePlayerTheCarGoesBackToThePool) {
  t.add_player({0, 0, -20});
  KrVehicleAI& car = idle_car();
  car.invoke_repeating("InvokeRemovePlayer", 50, 50);
  // Exactly 400 still keeps the car and 400.5 sends it away, so the limit itself counts as near
  // enough.
  car.playerdist = 400;
  car.regulation();
  EXPECT_TRUE(car.object().live());
  car.playerdist = 400.5f;
  car.regulation();
  EXPECT_FALSE(car.object().live());
  EXPECT_FALSE(car.is_invoking("InvokeRemovePlayer"));
}

TEST_F(Steps, WithoutAPlayerNoDistanceSendsTheCarHome) {
  KrVehicleAI& car = idle_car();
  car.playerdist = 5000;
  car.regulation();
  EXPECT_TRUE(car.object().live());
}

}  // namespace
