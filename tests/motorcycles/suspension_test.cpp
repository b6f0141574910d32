// The suspension wheel of a ridden bike: where it finds its body, the spring that carries the
// bike, its visible wheel and the wheel's spin.
#include "engine/math/rotation.h"
#include "fixtures/bike_world.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include <cmath>
#include <string>

namespace {

using bike_test::BikeWorld;
using bike_test::frame;
using bike_test::RiddenBuild;
using engine::SceneObject;

// The nearest body wins. The search looks at the parent, then the grandparent, and then goes
// straight to the root, so a body that sits three levels up is found because that object is the
// root.
TEST(Suspension, FindsTheBodyOnItsParentItsGrandparentOrElseTheRoot) {
  BikeWorld t;
  SceneObject& root = t.world.create_object("Root");
  SceneObject& middle = t.world.create_object("Middle", &root);
  SceneObject& holder = t.world.create_object("Holder", &middle);
  auto& on_root = root.add_component<engine::RigidBody>();
  auto& on_holder = holder.add_component<engine::RigidBody>();

  const auto wheel_under = [&](SceneObject& parent) -> Ul_Suspension& {
    return t.world.create_object("Wheel", &parent).add_component<Ul_Suspension>();
  };
  Ul_Suspension& below_holder = wheel_under(holder);
  // Its parent, Axle, has no body, so the Holder's is taken from the grandparent even though the
  // root has one as well.
  Ul_Suspension& two_below_middle = wheel_under(t.world.create_object("Axle", &holder));
  // Neither Hub nor Axle carries a body here, which leaves the root as the last resort.
  Ul_Suspension& three_below_root = wheel_under(t.world.create_object("Hub", &t.world.create_object("Axle", &middle)));
  t.run(frame);
  EXPECT_EQ(below_holder.MotorRb.get(), &on_holder);
  EXPECT_EQ(two_below_middle.MotorRb.get(), &on_holder);
  EXPECT_EQ(three_below_root.MotorRb.get(), &on_root);
  EXPECT_FLOAT_EQ(below_holder.wheelheight, 0.25f + 0.3f);
}

// A ridden bike whose controller is off: only the wheels act on the body.
struct Wheels : ::testing::Test {
  BikeWorld t;
  RiddenBuild build;
  // The controller is switched off in the set-up callback, before any frame, so no step of its own
  // ever writes to the wheels' torques.
  UL_MotorCycleController& bike = t.ridden_bike({0, 0, 0}, 0, build, [](UL_MotorCycleController& b) { b.set_enabled(false); });
  engine::RigidBody& body = *bike.object().get_component<engine::RigidBody>();
  Ul_Suspension& front = *bike.FrontWheel;
  Ul_Suspension& rear = *bike.RearWheel;
};

TEST_F(Wheels, TheSpringsCarryTheBikeAndPlaceTheWheelsOnTheGround) {
  // The wheel moves this mesh itself during its step, so it has to be assigned before the run.
  front.WheelMesh = bike.FrontWheelMesh;
  t.run(3);
  // Each wheel carries half the weight at rest, and a spring holding that share is compressed by
  // share / spring.
  const float share = build.mass * 9.81f / 2;  // the body's centre of mass is midway
  for (Ul_Suspension* wheel : {&front, &rear}) {
    EXPECT_TRUE(wheel->m_isgrounded);
    EXPECT_NEAR(wheel->CurrentLenght, share / build.spring, 0.002f);
    EXPECT_NEAR(wheel->totalforce.y, share, share * 0.02f);
    EXPECT_TRUE(wheel->wheelhit.collider);
  }
  EXPECT_LT(glm::length(body.velocity()), 0.01f);
  // The visible wheel stands a ray's length above the ground hit.
  EXPECT_NEAR(bike.FrontWheelMesh->position().y, build.wheel_radius + build.rest_length, 1e-3f);
}

// Losing the ground stops the spring and the drive but not the steering, so a torque left in
// RollTorque goes on turning a bike in flight.
TEST_F(Wheels, InTheAirTheWheelHangsJustBelowItsObjectAndStillSteers) {
  body.use_gravity = false;
  bike.transform().set_position({0, 10, 0});
  front.WheelMesh = bike.FrontWheelMesh;
  front.RollTorque = 500;
  t.run(frame);
  EXPECT_FALSE(front.m_isgrounded);
  EXPECT_FALSE(front.wheelhit.collider);
  // With no hit to stand on, the mesh is placed a fixed 0.02 m below the wheel's object.
  EXPECT_NEAR(glm::distance(bike.FrontWheelMesh->position(), front.transform().position() - glm::vec3(0, 0.02f, 0)),
              0, 1e-4f);
  EXPECT_GT(glm::dot(body.angular_velocity(), bike.transform().up()), 0.01f) << "turns right about its up axis";
  EXPECT_LT(glm::length(body.velocity()), 1e-4f) << "no spring and no drive in the air";
}

TEST_F(Wheels, AGroundedWheelDrivesTheBodyAlongItsForward) {
  // Lets the springs settle first, so that the wheel is grounded and the body is not still
  // bouncing when the drive is measured.
  t.run(1);
  rear.MotorTorque = 800;
  t.run(frame);
  // MotorTorque acts as a plain force in newtons here: 800 N over the mass, for one 0.02 s step.
  EXPECT_NEAR(glm::dot(body.velocity(), bike.transform().forward()), 800 / build.mass * frame, 0.002f);
}

struct SpinCase {
  const char* name;
  float drive, direction, speed;
  // Added to TotalDownWardForce, which serves as the wheel's rolling angle.
  float added;  // degrees
};

class WheelSpin : public Wheels, public ::testing::WithParamInterface<SpinCase> {};

// Rolling at 3 m/s adds 9 degrees, signed by the direction, and nothing when the direction is 0. A
// driven wheel turns by its drive instead: the last row expects 5000 / 0.12 / 10, about 4167
// degrees, without the 9 on top.
TEST_P(WheelSpin, RollsWithTheSpeedOrTheDriveAndTurnsTheModel) {
  const SpinCase& c = GetParam();
  // The wheel has to find its body in a first frame, since the rolling depends on that body's
  // velocity.
  t.run(frame);
  body.set_velocity({0, 0, c.speed});
  front.MotorTorque = c.drive;
  // Starting from 10 shows that the call adds to the angle rather than replacing it.
  front.TotalDownWardForce = 10;
  // The call also stores the mesh it is given as the wheel's own. No row's result depends on the
  // 99.
  front.GetWorldPos(bike.FrontWheelMesh, 99, c.direction);
  EXPECT_EQ(front.WheelMesh.get(), bike.FrontWheelMesh.get());
  EXPECT_NEAR(front.TotalDownWardForce, 10 + c.added, 1e-2f);
  const glm::quat spun = engine::angle_axis(front.TotalDownWardForce, {1, 0, 0});
  // Compared as rotations, because the accumulated angle passes 360 degrees and Euler angles could
  // differ for the same pose.
  EXPECT_TRUE(engine::rotations_equal(bike.FrontWheelMesh->local_rotation(), spun));
}

INSTANTIATE_TEST_SUITE_P(Table, WheelSpin,
                         ::testing::Values(SpinCase{"rolling_forward", 0, 1, 3, 9},
                                           SpinCase{"rolling_back", 0, -1, 3, -9},
                                           SpinCase{"direction_unknown", 0, 0, 3, 0},
                                           SpinCase{"driven", 5000, 1, 3, 5000 / 0.12f / 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
