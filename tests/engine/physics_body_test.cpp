// Rigid bodies: falling and resting, the drag rule, centre of mass, force modes, teleports and
// the compound a body builds from the colliders below it.
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

namespace {

using engine::BoxCollider;
using engine::ForceMode;
using engine::RigidBody;
using engine::SceneObject;
using engine::World;

// Builds a fresh world for each test, drops rigid bodies and colliders into it, advances it in
// fixed steps and compares the resulting poses, velocities and mass centres with values worked out
// by hand. The box builders place an object first and then attach its components, and a test
// changes the returned body before stepping. Forces, transform writes and hierarchy changes are
// checked after a following step, since that is when the simulation has taken them in. Most tests
// switch gravity off so that the effect under test is the sole source of motion.
struct PhysicsBody : ::testing::Test {
  World world;

  // A dynamic box of the given size at a position; gravity optional.
  RigidBody& box_body(glm::vec3 position, glm::vec3 size = glm::vec3(1), bool gravity = true) {
    SceneObject& o = world.create_object("body");
    o.transform().set_position(position);
    o.add_component<BoxCollider>().size = size;
    auto& body = o.add_component<RigidBody>();
    body.use_gravity = gravity;
    return body;
  }
  // Has a collider but no RigidBody, which is what makes it immovable. A test can still parent it
  // under a body later.
  SceneObject& static_box(glm::vec3 position, glm::vec3 size) {
    SceneObject& o = world.create_object("static");
    o.transform().set_position(position);
    o.add_component<BoxCollider>().size = size;
    return o;
  }
  // Each frame is given exactly one fixed step of time, so n frames stand for n physics steps of
  // 0.02 s and the expected values can be computed per step.
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.run_frame(engine::Time::fixed_step);
  }
};

TEST_F(PhysicsBody, BoxFallsAndRestsOnAStaticBox) {
  static_box({0, -0.5f, 0}, {10, 1, 10});  // top face at y = 0
  RigidBody& body = box_body({0, 3, 0});
  steps(10);
  // Ten steps last 0.2 s, so passing -1 m/s takes a downward acceleration above 5 m/s².
  EXPECT_LT(body.velocity().y, -1.0f);  // falling
  steps(240);
  // The resting centre sits half the box's height above the floor's top face: 0 + 1/2 = 0.5.
  EXPECT_NEAR(body.transform().position().y, 0.5f, 0.01f);
  EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 0.01f);
}

// The fraction kept in a step is max(0, 1 - drag * 0.02). Drag 0.5 keeps 0.99 and drag 10 keeps
// 0.8, while 50 reaches exactly 0. At 500 the bare formula would give -9, turning 10 m/s into -90,
// so that case checks the clamp.
TEST_F(PhysicsBody, DragFollowsTheStepRuleAndNeverReverses) {
  struct Case {
    float drag;
    float min_kept, max_kept;  // fraction of the speed left after one step
  } cases[] = {{0.0f, 1.0f, 1.0f}, {0.5f, 0.989f, 0.991f}, {10.0f, 0.79f, 0.81f}, {50.0f, 0.0f, 0.0f},
               {500.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    RigidBody& body = box_body({0, 0, 0}, glm::vec3(1), false);
    body.drag = c.drag;
    body.angular_drag = c.drag;
    body.set_velocity({10, 0, 0});
    body.set_angular_velocity({0, 2, 0});
    steps(1);
    EXPECT_GE(body.velocity().x, 10 * c.min_kept - 1e-4f);
    EXPECT_LE(body.velocity().x, 10 * c.max_kept + 1e-4f);
    EXPECT_GE(body.angular_velocity().y, 2 * c.min_kept - 1e-4f);
    EXPECT_LE(body.angular_velocity().y, 2 * c.max_kept + 1e-4f);
    // The next case creates its box at the same spot, so this one has to go first or the two would
    // overlap and push each other.
    world.destroy(body.object());
  }
}

// Force gives 10 / 2 * 0.02 = 0.1 and acceleration 10 * 0.02 = 0.2, as mass drops out. Impulse
// gives 10 / 2 = 5, with no time factor, and velocity_change applies the 10 directly.
TEST_F(PhysicsBody, ForceModesGiveTheirVelocityChangeInOneStep) {
  struct Case {
    ForceMode mode;
    float expected_dv;  // for 10 N (or the mode's unit) on 2 kg over 0.02 s
  } cases[] = {{ForceMode::force, 0.1f},
               {ForceMode::acceleration, 0.2f},
               {ForceMode::impulse, 5.0f},
               {ForceMode::velocity_change, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    RigidBody& body = box_body({0, 0, 0}, glm::vec3(1), false);
    body.mass = 2;
    body.angular_drag = 0;
    body.add_force({10, 0, 0}, c.mode);  // outside a fixed step: acts in the next one only
    steps(1);
    EXPECT_NEAR(body.velocity().x, c.expected_dv, 1e-4f);
    // A second step without a new call must leave the speed alone. A force that stayed queued
    // would read 0.2 here instead of 0.1.
    steps(1);
    EXPECT_NEAR(body.velocity().x, c.expected_dv, 1e-4f);
    world.destroy(body.object());
  }
}

TEST_F(PhysicsBody, ForceAtAPointAlsoTurnsTheBody) {
  RigidBody& body = box_body({0, 0, 0}, glm::vec3(1), false);
  // Angular drag would take a share of the spin within the same step and spoil the -60 expected
  // below.
  body.angular_drag = 0;
  body.add_force_at_position({0, 0, 10}, {1, 0, 0}, ForceMode::impulse);
  steps(1);
  EXPECT_NEAR(body.velocity().z, 10.0f, 1e-3f);
  // Torque r × F = (1,0,0) × (0,0,10) = (0,−10,0) on a unit cube (I = 1/6): −60 rad/s about Y.
  EXPECT_NEAR(body.angular_velocity().y, -60.0f, 0.1f);
  EXPECT_NEAR(body.angular_velocity().x, 0.0f, 1e-4f);
}

TEST_F(PhysicsBody, RelativeForceActsAlongTheBodyAxes) {
  RigidBody& body = box_body({0, 0, 0}, glm::vec3(1), false);
  body.transform().set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // forward = +X
  // The quarter turn about Y carries local +Z to world +X, so (0, 0, 3) arrives as (3, 0, 0).
  // Using velocity_change keeps mass and step length out of the result.
  body.add_relative_force({0, 0, 3}, ForceMode::velocity_change);
  steps(1);
  EXPECT_NEAR(body.velocity().x, 3.0f, 1e-4f);
  EXPECT_NEAR(body.velocity().z, 0.0f, 1e-4f);
}

TEST_F(PhysicsBody, CenterOfMassComesFromTheCollidersAndCanBeReplaced) {
  SceneObject& root = world.create_object("car");
  root.transform().set_position({5, 0, 0});
  root.add_component<BoxCollider>().size = {2, 1, 2};  // volume 4 at the origin
  SceneObject& cab = world.create_object("cab", &root);
  cab.transform().set_local_position({0, 2, 0});
  cab.add_component<BoxCollider>().size = {1, 1, 4};  // volume 4 at y = 2
  auto& body = root.add_component<RigidBody>();
  body.use_gravity = false;
  // Equal volumes average their centres: (4 * 0 + 4 * 2) / 8 = 1, in the body's local space. It is
  // read before any step has run.
  EXPECT_NEAR(body.center_of_mass().y, 1.0f, 1e-5f);
  EXPECT_NEAR(body.world_center_of_mass().x, 5.0f, 1e-5f);

  body.set_center_of_mass({0, -0.5f, 0.25f});
  EXPECT_EQ(body.center_of_mass(), glm::vec3(0, -0.5f, 0.25f));
  glm::vec3 expected_world{5, -0.5f, 0.25f};
  EXPECT_NEAR(glm::distance(body.world_center_of_mass(), expected_world), 0.0f, 1e-5f);
  steps(3);  // moving the centre does not move the body
  EXPECT_NEAR(glm::distance(root.transform().position(), glm::vec3(5, 0, 0)), 0.0f, 1e-5f);
  // Bullet's own body is positioned at the centre of mass, so it differs from the object's
  // position by the local offset.
  EXPECT_NEAR(glm::distance(engine::to_glm(body.bullet_body()->getCenterOfMassPosition()), expected_world),
              0.0f, 1e-5f);

  body.set_center_of_mass(body.center_of_mass() + glm::vec3(0, 0.5f, 0));  // offset the current one
  EXPECT_NEAR(body.center_of_mass().y, 0.0f, 1e-6f);
  // Drops the override, and the centre computed from the colliders comes back.
  body.reset_center_of_mass();
  EXPECT_NEAR(body.center_of_mass().y, 1.0f, 1e-5f);
}

TEST_F(PhysicsBody, WritingTheTransformTeleportsAndKeepsTheVelocity) {
  RigidBody& body = box_body({0, 0, 0}, glm::vec3(1), false);
  body.set_velocity({0, 0, 5});
  steps(1);
  // The step before moved the body 5 * 0.02 = 0.1 along z. This write sets z to 0 again, so one
  // more step gives 0.1, whereas 0.2 would mean the write had been lost.
  body.transform().set_position({100, 0, 0});  // back to z = 0 from 0.1
  steps(1);
  EXPECT_NEAR(body.transform().position().x, 100.0f, 1e-4f);
  EXPECT_NEAR(body.transform().position().z, 0.1f, 1e-4f);
  EXPECT_NEAR(body.velocity().z, 5.0f, 1e-4f);
}

TEST_F(PhysicsBody, DynamicChildIgnoresItsParentsMotion) {
  SceneObject& truck = world.create_object("truck");
  RigidBody& container = box_body({0, 0, 0}, glm::vec3(1), false);
  container.object().set_parent(&truck);
  steps(1);
  truck.transform().set_position({10, 0, 0});  // the parent moves; the body does not follow it
  steps(1);
  // This is a world position. Had the child been carried along, x would be 10.
  EXPECT_NEAR(container.transform().position().x, 0.0f, 1e-4f);
}

// Gravity is left on here, so holding still shows that a kinematic body disregards it as well as
// the added force.
TEST_F(PhysicsBody, KinematicBodyFollowsItsTransformAndIgnoresForces) {
  RigidBody& body = box_body({0, 0, 0});
  body.is_kinematic = true;
  body.add_force({1000, 0, 0});
  steps(5);
  EXPECT_EQ(body.transform().position(), glm::vec3(0));
  body.transform().set_position({0, 0, 1});
  steps(1);
  EXPECT_NEAR(body.bullet_body()->getWorldTransform().getOrigin().z(), 1.0f, 1e-5f);
  // The velocity is derived from the distance moved: 1 m / 0.02 s = 50 m/s.
  EXPECT_NEAR(body.velocity().z, 50.0f, 1e-2f);  // 1 m in one step
}

TEST_F(PhysicsBody, ColliderReparentedUnderABodyJoinsItsShape) {
  RigidBody& bike = box_body({0, 0, 0}, {1, 1, 2}, false);
  SceneObject& rider = static_box({0, 2, 0}, {1, 1, 2});  // same volume, static at first
  steps(1);
  EXPECT_NEAR(bike.center_of_mass().y, 0.0f, 1e-5f);
  rider.set_parent(&bike.object());
  steps(1);
  // Two equal volumes centred at y = 0 and y = 2 average to 1, so the former static box now counts
  // towards the body's mass centre.
  EXPECT_NEAR(bike.center_of_mass().y, 1.0f, 1e-5f);
  EXPECT_EQ(rider.get_component<BoxCollider>()->attached_rigidbody(), &bike);
  rider.set_active(false);  // dormant colliders leave the compound
  steps(1);
  EXPECT_NEAR(bike.center_of_mass().y, 0.0f, 1e-5f);
}

}  // namespace
