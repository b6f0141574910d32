// Wheel colliders on test cars built in code: a body with a box collider and wheels on child
// objects, on a static box floor (level or sloped), stepped through the world's frame loop.
#include "engine/core/world.h"
#include "engine/math/constants.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

using engine::RigidBody;
using engine::SceneObject;
using engine::WheelCollider;
using engine::WheelHit;
using engine::World;

constexpr float step = 0.02f;
constexpr float gravity = 9.81f;

struct CarDesign {
  float mass = 1200;
  glm::vec3 size{1.8f, 0.6f, 4.0f};         // the box stands on the root's origin
  std::optional<glm::vec3> center_of_mass;  // in the root's space; default the box's centre
  std::vector<glm::vec3> wheels{{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
  float radius = 0.35f;
  float wheel_mass = 20;
  engine::JointSpring spring{35000, 4500, 0.5f};
};

constexpr std::initializer_list<int> front{0, 1};
constexpr std::initializer_list<int> rear{2, 3};

struct Car {
  SceneObject* root;
  RigidBody* body;
  std::vector<WheelCollider*> wheels;

  glm::vec3 position() const { return root->transform().position(); }
  glm::vec3 velocity() const { return body->velocity(); }
  glm::vec3 forward() const { return root->transform().forward(); }
  float forward_speed() const { return glm::dot(velocity(), forward()); }
  void set(float WheelCollider::*input, float value, std::initializer_list<int> which) const {
    for (int i : which) wheels[i]->*input = value;
  }
  void set_all(float WheelCollider::*input, float value) const {
    for (WheelCollider* w : wheels) w->*input = value;
  }
};

// A slope that falls along +Z by `grade` (0.1 = 10 %).
glm::quat slope(float grade) { return glm::angleAxis(std::atan(grade), glm::vec3(1, 0, 0)); }

// A world with a floor and the helpers to build cars and step them.
struct Scene {
  World world;

  // A 400 m box floor whose top face passes through the origin.
  explicit Scene(glm::quat floor_rotation = glm::quat(1, 0, 0, 0)) {
    SceneObject& floor = world.create_object("floor");
    floor.transform().set_position_and_rotation(floor_rotation * glm::vec3(0, -0.5f, 0), floor_rotation);
    floor.add_component<engine::BoxCollider>().size = {400, 1, 400};
  }

  // A level road of two triangles, 4 km long, instead: rays against a box lose centimetres far
  // from its centre, triangles stay exact.
  struct Road {};
  explicit Scene(Road) {
    auto& road = world.create_object("road").add_component<engine::MeshCollider>();
    road.vertices = {{-20, 0, -2000}, {20, 0, -2000}, {20, 0, 2000}, {-20, 0, 2000}};
    road.triangles = {0, 2, 1, 0, 3, 2};
  }

  Car car(const CarDesign& design = {}, glm::vec3 position = {0, 0.5f, 0}, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    world.begin_batch();
    SceneObject& root = world.create_object("car");
    root.transform().set_position_and_rotation(position, rotation);
    auto& box = root.add_component<engine::BoxCollider>();
    box.size = design.size;
    box.center = {0, design.size.y / 2, 0};
    auto& body = root.add_component<RigidBody>();
    body.mass = design.mass;
    Car made{&root, &body, {}};
    for (glm::vec3 at : design.wheels) {
      SceneObject& child = world.create_object("wheel", &root);
      child.transform().set_local_position(at);
      auto& wheel = child.add_component<WheelCollider>();
      wheel.radius = design.radius;
      wheel.mass = design.wheel_mass;
      wheel.suspension_spring = design.spring;
      made.wheels.push_back(&wheel);
    }
    world.end_batch();
    if (design.center_of_mass) body.set_center_of_mass(*design.center_of_mass);
    return made;
  }

  // Fixed steps for `seconds`, calling `each` after every step.
  void run(float seconds, const std::function<void()>& each = {}) {
    for (long i = 0, n = std::lround(seconds / step); i < n; ++i) {
      world.run_frame(step);
      if (each) each();
    }
  }
};

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// How far the wheel centre hangs below the top of its suspension.
float travel_used(const WheelCollider& w) {
  glm::vec3 position;
  glm::quat rotation;
  w.get_world_pose(position, rotation);
  return glm::dot(w.transform().transform_point(w.center) - position, w.transform().up());
}

TEST(PhysicsWheel, DroppedCarSettlesWithinTheTravelCarryingItsWeight) {
  Scene scene;
  Car car = scene.car({}, {0, 1.5f, 0});

  scene.run(step);  // still falling: the wheels report the zeroed airborne record
  for (WheelCollider* w : car.wheels) {
    WheelHit hit;
    hit.normal = {1, 1, 1};
    hit.force = 5;
    hit.forward_slip = 1;
    EXPECT_FALSE(w->get_ground_hit(hit));
    EXPECT_FALSE(w->is_grounded());
    EXPECT_EQ(hit.normal, glm::vec3(0));
    EXPECT_EQ(hit.force, 0);
    EXPECT_EQ(hit.forward_slip, 0);
    EXPECT_EQ(hit.collider, nullptr);
  }

  scene.run(3);
  float load = 0;
  for (WheelCollider* w : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->get_ground_hit(hit));
    EXPECT_NEAR(hit.normal.y, 1, 1e-3);
    EXPECT_NE(hit.collider, nullptr);
    EXPECT_GT(travel_used(*w), 0.01f);
    EXPECT_LT(travel_used(*w), w->suspension_distance - 0.01f);
    load += hit.force;
  }
  EXPECT_NEAR(load, 1200 * gravity, 1200 * gravity * 0.02f);
  EXPECT_NEAR(car.velocity().y, 0, 1e-3);
  glm::vec3 centre;
  glm::quat rotation;
  car.wheels[0]->get_world_pose(centre, rotation);
  EXPECT_NEAR(centre.y, car.wheels[0]->radius, 0.01f);  // the wheel stands on the floor
}

TEST(PhysicsWheel, CarAtRestStaysStillWithoutCreepOrJitter) {
  Scene scene;
  Car car = scene.car();
  scene.run(2);
  const glm::vec3 start = car.position();
  float largest_offset = 0, largest_speed = 0;
  scene.run(10, [&] {
    largest_offset = std::max(largest_offset, glm::length(car.position() - start));
    largest_speed = std::max(largest_speed, glm::length(car.velocity()));
  });
  EXPECT_LT(largest_offset, 1e-3f);
  EXPECT_LT(largest_speed, 1e-2f);
}

TEST(PhysicsWheel, MotorTorqueDrivesEitherWayAndReleaseCoasts) {
  for (float torque : {400.0f, -400.0f}) {
    SCOPED_TRACE(torque);
    Scene scene;
    Car car = scene.car();
    scene.run(1);
    car.set(&WheelCollider::motor_torque, torque, rear);
    scene.run(3);
    // Two wheels of 0.35 m push 2 · 400 / 0.35 = 2286 N on 1280 kg (wheels included): 1.8 m/s².
    const float driven = car.forward_speed() * std::copysign(1.0f, torque);
    EXPECT_GT(driven, 4.0f);
    EXPECT_LT(driven, 6.0f);
    EXPECT_GT(car.wheels[2]->rpm() * std::copysign(1.0f, torque), 0);

    car.set(&WheelCollider::motor_torque, 0, rear);
    scene.run(2);
    const float coasting = car.forward_speed() * std::copysign(1.0f, torque);
    EXPECT_LT(coasting, driven);
    EXPECT_GT(coasting, 0.9f * driven);
    EXPECT_NEAR(glm::dot(car.forward(), glm::vec3(0, 0, 1)), 1, 1e-3);  // straight on
  }
}

TEST(PhysicsWheel, PositiveSteerAngleTurnsRight) {
  for (float steer : {15.0f, -15.0f}) {
    SCOPED_TRACE(steer);
    Scene scene;
    Car car = scene.car();
    scene.run(1);
    car.set(&WheelCollider::motor_torque, 300, rear);
    scene.run(2);
    car.set(&WheelCollider::steer_angle, steer, front);
    scene.run(2);
    // Right is +X: the heading and the path both swing that way for a positive angle.
    EXPECT_GT(car.forward().x * steer, 0.2f * std::abs(steer));
    EXPECT_GT(car.position().x * steer, 0);
    glm::vec3 centre;
    glm::quat rotation;
    car.wheels[0]->get_world_pose(centre, rotation);
    EXPECT_LT(glm::dot(rotation * glm::vec3(1, 0, 0), car.forward()) * steer, 0);  // the axle turns with the wheel
  }
}

TEST(PhysicsWheel, BrakeStopsTheCarAndHoldsIt) {
  Scene scene;
  Car car = scene.car();
  scene.run(1);
  car.body->set_velocity(car.forward() * 15.0f);
  car.set_all(&WheelCollider::brake_torque, 1500);
  scene.run(5);
  EXPECT_LT(glm::length(car.velocity()), 0.01f);
  // From 15 m/s in 15 to 40 m: firm braking, neither instant nor weak.
  EXPECT_GT(car.position().z, 15);
  EXPECT_LT(car.position().z, 40);
  for (WheelCollider* w : car.wheels) EXPECT_EQ(w->rpm(), 0);
}

TEST(PhysicsWheel, BrakedCarHoldsOnSlopesAndRollsWithoutBrake) {
  struct Case {
    float grade;
    float brake;
    float most, least;  // metres moved over 10 s
  } cases[] = {
      {0.10f, engine::largest_float, 0.01f, 0},
      {0.15f, engine::largest_float, 0.01f, 0},
      {0.15f, 3000, 0.01f, 0},
      {0.10f, 0, 1e9f, 5},  // free wheels roll away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "grade " << c.grade << " brake " << c.brake);
    Scene scene(slope(c.grade));
    Car car = scene.car({}, slope(c.grade) * glm::vec3(0, 0.5f, 0), slope(c.grade));
    car.set_all(&WheelCollider::brake_torque, c.brake);
    scene.run(2);
    const glm::vec3 start = car.position();
    scene.run(10);
    const float moved = glm::length(car.position() - start);
    EXPECT_LE(moved, c.most);
    EXPECT_GE(moved, c.least);
    EXPECT_TRUE(finite(car.position()));
  }
}

TEST(PhysicsWheel, LargestFloatBrakeLocksAtSpeedWithoutNaN) {
  Scene scene;
  Car car = scene.car();
  scene.run(1);
  car.body->set_velocity(car.forward() * 20.0f);
  car.set(&WheelCollider::motor_torque, 500, rear);  // both act; the brake wins
  scene.run(0.5f);
  car.set_all(&WheelCollider::brake_torque, engine::largest_float);
  scene.run(step);
  for (WheelCollider* w : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->get_ground_hit(hit));
    EXPECT_EQ(w->rpm(), 0);
    EXPECT_FLOAT_EQ(hit.forward_slip, -1);  // locked while sliding forward
    EXPECT_TRUE(std::isfinite(hit.force));
  }
  scene.run(6, [&] {
    ASSERT_TRUE(finite(car.position()));
    ASSERT_TRUE(finite(car.velocity()));
    glm::vec3 centre;
    glm::quat rotation;
    car.wheels[0]->get_world_pose(centre, rotation);
    ASSERT_TRUE(finite(centre) && std::isfinite(rotation.w));
  });
  scene.run(2);
  EXPECT_LT(glm::length(car.velocity()), 0.01f);
}

TEST(PhysicsWheel, SlipsReportSpinAndSlide) {
  {  // wheel spin at a standstill: far more torque than the tyres hold
    Scene scene;
    Car car = scene.car();
    scene.run(1);
    car.set(&WheelCollider::motor_torque, 4000, rear);
    scene.run(0.5f);
    WheelHit hit;
    ASSERT_TRUE(car.wheels[2]->get_ground_hit(hit));
    EXPECT_GT(hit.forward_slip, 0.911f);
    ASSERT_TRUE(car.wheels[0]->get_ground_hit(hit));
    EXPECT_LT(std::abs(hit.forward_slip), 0.1f);  // the free front wheels roll
  }
  {  // gentle drive grips: little slip
    Scene scene;
    Car car = scene.car();
    scene.run(1);
    car.set(&WheelCollider::motor_torque, 200, rear);
    scene.run(1);
    WheelHit hit;
    ASSERT_TRUE(car.wheels[2]->get_ground_hit(hit));
    EXPECT_GT(hit.forward_slip, 0);
    EXPECT_LT(hit.forward_slip, 0.2f);
  }
  for (float sideways : {8.0f, -8.0f}) {  // sliding sideways, right and left
    SCOPED_TRACE(sideways);
    Scene scene;
    Car car = scene.car();
    scene.run(1);
    car.body->set_velocity(car.root->transform().right() * sideways);
    scene.run(step);
    for (WheelCollider* w : car.wheels) {
      WheelHit hit;
      ASSERT_TRUE(w->get_ground_hit(hit));
      EXPECT_GT(hit.sideways_slip * sideways, 0.5f * std::abs(sideways) / 8.0f);
      EXPECT_NEAR(glm::dot(hit.sideways_dir, car.root->transform().right()), 1, 1e-3);
      EXPECT_NEAR(glm::dot(hit.forward_dir, car.forward()), 1, 1e-3);
    }
  }
}

TEST(PhysicsWheel, LowerFrictionGripsLess) {
  // Locked wheels from 15 m/s: the stopping distance grows as the curves' stiffness drops.
  float previous = 0;
  for (float stiffness : {1.0f, 0.6f, 0.35f}) {
    SCOPED_TRACE(stiffness);
    Scene scene;
    Car car = scene.car();
    for (WheelCollider* w : car.wheels) w->forward_friction.stiffness = w->sideways_friction.stiffness = stiffness;
    scene.run(1);
    const float start = car.position().z;
    car.body->set_velocity(car.forward() * 15.0f);
    car.set_all(&WheelCollider::brake_torque, engine::largest_float);
    scene.run(15);
    const float distance = car.position().z - start;
    EXPECT_LT(glm::length(car.velocity()), 0.01f);
    EXPECT_GT(distance, previous * 1.3f);
    previous = distance;
  }
}

// An 11 t bus body, 12 m × 3 m × 2.5 m, six wheels, centre of mass low.
CarDesign bus() {
  CarDesign design;
  design.mass = 11000;
  design.size = {2.5f, 3.0f, 12.0f};
  design.center_of_mass = glm::vec3(0, 0.9f, 0);
  design.wheels = {{-1.1f, 0.3f, 4.2f}, {1.1f, 0.3f, 4.2f},   {-1.1f, 0.3f, -2.8f},
                 {1.1f, 0.3f, -2.8f}, {-1.1f, 0.3f, -4.2f}, {1.1f, 0.3f, -4.2f}};
  design.radius = 0.5f;
  design.wheel_mass = 100;
  design.spring = {250000, 20000, 0.5f};
  return design;
}

TEST(PhysicsWheel, BusRestsWithoutJitter) {
  Scene scene;
  Car car = scene.car(bus(), {0, 0.6f, 0});
  scene.run(3);
  const glm::vec3 start = car.position();
  float largest_offset = 0, largest_speed = 0, largest_turn = 0;
  scene.run(10, [&] {
    largest_offset = std::max(largest_offset, glm::length(car.position() - start));
    largest_speed = std::max(largest_speed, glm::length(car.velocity()));
    largest_turn = std::max(largest_turn, glm::length(car.body->angular_velocity()));
  });
  EXPECT_LT(largest_offset, 1e-3f);
  EXPECT_LT(largest_speed, 1e-2f);
  EXPECT_LT(largest_turn, 1e-2f);
  for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->is_grounded());
}

TEST(PhysicsWheel, BusReachesAndHolds60KmhWithoutOscillation) {
  Scene scene{Scene::Road{}};
  Car car = scene.car(bus(), {0, 0.6f, 0});
  scene.run(2);
  const float target = 60 / 3.6f;
  // A plain speed governor on the four rear wheels.
  auto governor = [&] { car.set(&WheelCollider::motor_torque, std::clamp(4000 * (target - car.forward_speed()), 0.0f, 5000.0f), {2, 3, 4, 5}); };
  float seconds = 0;
  while (car.forward_speed() < target - 0.3f && seconds < 40) {
    scene.run(step, governor);
    seconds += step;
  }
  EXPECT_LT(seconds, 40);  // reached
  float slowest = 1e9f, fastest = 0, largest_pitch = 0, largest_bounce = 0;
  scene.run(10, [&] {
    governor();
    slowest = std::min(slowest, car.forward_speed());
    fastest = std::max(fastest, car.forward_speed());
    largest_pitch = std::max(largest_pitch, glm::length(car.body->angular_velocity()));
    largest_bounce = std::max(largest_bounce, std::abs(car.velocity().y));
  });
  EXPECT_GT(slowest, target - 0.5f);
  EXPECT_LT(fastest, target + 0.5f);
  EXPECT_LT(largest_pitch, 0.01f);
  EXPECT_LT(largest_bounce, 0.02f);
  EXPECT_NEAR(glm::dot(car.forward(), glm::vec3(0, 0, 1)), 1, 1e-3);
}

}  // namespace
