// Joints: a hinged trailer behind a turning tractor (coupled, its bodies rebuilt, released), a
// fixed joint, hinge and twist limits, and breaking under force and torque.
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <glm/gtx/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::BoxCollider;
using engine::CharacterJoint;
using engine::FixedJoint;
using engine::HingeJoint;
using engine::Joint;
using engine::RigidBody;
using engine::SceneObject;
using engine::World;

constexpr glm::vec3 up{0, 1, 0};

float yaw_degrees(const SceneObject& o) {
  glm::vec3 f = o.transform().forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

// Rotation of `a` about a local axis of `b`, relative to `b`, in degrees (the twist part).
float relative_twist(const SceneObject& a, const SceneObject& b, glm::vec3 axis) {
  glm::quat q = glm::inverse(b.transform().rotation()) * a.transform().rotation();
  return glm::degrees(2 * std::atan2(glm::dot(glm::vec3(q.x, q.y, q.z), axis), q.w));
}

struct PhysicsJoint : ::testing::Test {
  World world;

  RigidBody& body(glm::vec3 position, glm::vec3 size, bool kinematic = false, bool gravity = false) {
    SceneObject& o = world.create_object("body");
    o.transform().set_position(position);
    o.add_component<BoxCollider>().size = size;
    auto& b = o.add_component<RigidBody>();
    b.is_kinematic = kinematic;
    b.use_gravity = gravity;
    b.angular_drag = 0;
    return b;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.run_frame(engine::Time::fixed_step);
  }
};

TEST_F(PhysicsJoint, HingedTrailerFollowsItsTractorRoundATurnAndIsReleasedWhenCleared) {
  SceneObject& ground = world.create_object("ground");  // the trailer slides on it
  ground.transform().set_position({0, -0.5f, 0});
  ground.add_component<BoxCollider>().size = {100, 1, 100};
  // A heavy tractor driven by its velocity, kept off the ground by the layer matrix.
  RigidBody& tractor = body({0, 0.5f, 0}, {2, 1, 4});
  tractor.mass = 1000;
  tractor.object().set_layer(8);
  world.service<engine::PhysicsWorld>().set_layer_collision(8, 0, false);
  RigidBody& trailer = body({0, 0.5f, -5.2f}, {2, 1, 6}, false, true);
  auto& hinge = trailer.object().add_component<HingeJoint>();
  hinge.anchor = {0, 0, 3.1f};  // 0.1 m behind the tractor's rear
  hinge.axis = up;
  steps(5);
  EXPECT_FALSE(hinge.holding());  // no connected body: it constrains nothing
  hinge.connected_body = tractor;
  steps(1);
  EXPECT_TRUE(hinge.holding());
  EXPECT_NEAR(glm::distance(hinge.connected_anchor(), glm::vec3(0, 0, -2.1f)), 0.0f, 1e-3f);

  auto coupling_gap = [&] {
    glm::vec3 trailer_point = trailer.transform().transform_point(hinge.anchor);
    return glm::distance(trailer_point, tractor.transform().transform_point(hinge.connected_anchor()));
  };
  // A right turn of 90° on a 10 m radius at 5 m/s; on the way the trailer's body is rebuilt with
  // its centre of mass moved, and the tractor's taken out of the world and back.
  const float radius = 10, speed = 5;
  const int quarter_turn = static_cast<int>(std::lround(glm::half_pi<float>() * radius / speed / engine::Time::fixed_step));
  for (int step = 1; step <= quarter_turn; ++step) {
    tractor.set_velocity(speed * tractor.transform().forward());
    tractor.set_angular_velocity(speed / radius * up);
    steps(1);
    EXPECT_LT(coupling_gap(), 0.005f) << "step " << step;
    if (step == 60) {
      trailer.mass = 2;
      trailer.set_center_of_mass({0, 0, -1});
    }
    if (step == 100) {
      tractor.set_enabled(false);
      EXPECT_FALSE(hinge.holding());  // let go at once: Bullet's body is gone
      tractor.set_enabled(true);
    }
  }
  float trailer_yaw = yaw_degrees(trailer.object()), tractor_yaw = yaw_degrees(tractor.object());
  EXPECT_NEAR(tractor_yaw, 90, 1);
  EXPECT_GT(trailer_yaw, 45);  // it turned behind the tractor, lagging
  EXPECT_LT(trailer_yaw, tractor_yaw - 5);
  EXPECT_NEAR(hinge.angle(), trailer_yaw - tractor_yaw, 0.5f);
  EXPECT_NEAR(trailer.transform().up().y, 1.0f, 1e-3f);

  hinge.connected_body = nullptr;  // released: the tractor drives on, the trailer slides to a stop
  for (int i = 0; i < 50; ++i) {
    tractor.set_velocity(speed * tractor.transform().forward());
    tractor.set_angular_velocity(glm::vec3(0));
    steps(1);
  }
  EXPECT_FALSE(hinge.holding());
  EXPECT_GT(coupling_gap(), 3.0f);
  EXPECT_NEAR(glm::length(trailer.velocity()), 0.0f, 0.01f);

  hinge.connected_body = tractor;  // coupled again where they are now
  steps(1);
  EXPECT_TRUE(hinge.holding());
  EXPECT_GT(glm::distance(hinge.connected_anchor(), glm::vec3(0, 0, -2.1f)), 3.0f);
  EXPECT_LT(coupling_gap(), 0.005f);
}

TEST_F(PhysicsJoint, FixedJointHoldsTwoBodiesTogether) {
  RigidBody& a = body({0, 0, 0}, glm::vec3(1));
  RigidBody& b = body({1.5f, 0.5f, 0}, glm::vec3(1));
  b.transform().set_rotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
  auto& joint = a.object().add_component<FixedJoint>();
  joint.anchor = {0.75f, 0, 0};
  joint.connected_body = b;
  auto relative_pose = [&] {
    return std::pair{a.transform().inverse_transform_point(b.transform().position()),
                     glm::inverse(a.transform().rotation()) * b.transform().rotation()};
  };
  auto [offset, turn] = relative_pose();
  steps(1);
  a.set_velocity({0, 3, 0});
  a.set_angular_velocity({0, 0, 2});
  b.set_velocity({-2, 0, 1});
  steps(50);
  EXPECT_GT(glm::length(a.transform().position()), 0.5f);  // they moved, together
  auto [offset_after, turn_after] = relative_pose();
  EXPECT_NEAR(glm::distance(offset_after, offset), 0.0f, 0.02f);
  EXPECT_GT(std::abs(glm::dot(turn_after, turn)), std::cos(glm::radians(1.0f) / 2));
}

TEST_F(PhysicsJoint, LimitsHoldTheHingeAngleAndTheTwist) {
  enum class Kind { hinge, character };
  struct Case {
    Kind kind;
    float low, high;
    float torque;  // about +X, N·m
    float expected;
  } cases[] = {{Kind::hinge, -30, 20, 0.5f, 20},
               {Kind::hinge, -30, 20, -0.5f, -30},
               {Kind::character, -10, 40, 0.5f, 40},
               {Kind::character, -10, 40, -0.5f, -10}};
  float z = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.kind == Kind::hinge ? "hinge " : "character ") << c.torque);
    z += 10;
    RigidBody& base = body({0, 0, z}, glm::vec3(1), true);
    RigidBody& arm = body({1.5f, 0, z}, {1, 0.4f, 0.4f});
    Joint* joint = nullptr;
    if (c.kind == Kind::hinge) {
      auto& hinge = arm.object().add_component<HingeJoint>();
      hinge.use_limits = true;
      hinge.min = c.low;
      hinge.max = c.high;
      joint = &hinge;
    } else {
      auto& character = arm.object().add_component<CharacterJoint>();
      character.low_twist_limit = c.low;
      character.high_twist_limit = c.high;
      joint = &character;
    }
    joint->anchor = {-1, 0, 0};
    joint->connected_body = base;
    for (int i = 0; i < 75; ++i) {
      arm.add_torque({c.torque, 0, 0});
      steps(1);
    }
    float twist = relative_twist(arm.object(), base.object(), {1, 0, 0});
    EXPECT_NEAR(twist, c.expected, 1.0f);
    if (c.kind == Kind::hinge) {
      EXPECT_NEAR(static_cast<HingeJoint*>(joint)->angle(), twist, 0.1f);
    }
  }
}

TEST_F(PhysicsJoint, BreaksAboveItsBreakForceOrTorque) {
  constexpr float weight = 10 * engine::gravity_acceleration;
  constexpr float never = engine::unbreakable;
  struct Case {
    glm::vec3 anchor;  // from the hanging box's centre; 1 m aside it carries a torque as well
    float break_force, break_torque;
    bool breaks;
  } cases[] = {{{0, 0.25f, 0}, weight / 2, never, true},
               {{0, 0.25f, 0}, weight * 2, never, false},
               {{1, 0, 0}, never, weight / 2, true},
               {{1, 0, 0}, never, weight * 2, false}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anchor.x << " " << c.break_force << " " << c.break_torque);
    x += 10;
    RigidBody& hook = body({x, 10, 0}, glm::vec3(0.2f), true);
    RigidBody& load = body({x, 8, 0}, glm::vec3(0.5f), false, true);
    load.mass = 10;
    auto& joint = load.object().add_component<FixedJoint>();
    joint.anchor = c.anchor;
    joint.break_force = c.break_force;
    joint.break_torque = c.break_torque;
    joint.connected_body = hook;
    engine::Ref<FixedJoint> ref(joint);
    steps(25);
    if (c.breaks) {
      EXPECT_FALSE(ref);  // destroyed
      EXPECT_LT(load.transform().position().y, 7.5f);
    } else {
      ASSERT_TRUE(ref);
      EXPECT_NEAR(load.transform().position().y, 8, 0.02f);
      EXPECT_NEAR(glm::distance(joint.current_force(), glm::vec3(0, weight, 0)), 0.0f, 1.0f);
      EXPECT_NEAR(glm::length(joint.current_torque()), c.anchor.x * weight, 1.0f);
    }
  }
}

}  // namespace
