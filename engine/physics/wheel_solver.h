#pragma once
// The tyre and suspension model of ray-cast wheels on a Bullet rigid body. It runs once per
// internal sub-step, before Bullet integrates velocities, and solves all wheels of one body
// together: suspension first, then friction rows iterated over every wheel, so the wheels couple
// through the chassis. It works on raw Bullet objects and a ground probe, so it stands alone.
#include "engine/physics/wheel_settings.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <functional>
#include <span>

class btRigidBody;

namespace engine {

// What a suspension ray found.
struct GroundContact {
  btVector3 point;
  btVector3 normal;
  float distance = 0;
  btRigidBody* body = nullptr;  // the ground's body, when it has one that moves
  Collider* collider = nullptr;
};

// Casts a ray from `from` to `to`, skipping the wheel's own body; false when nothing is hit.
using GroundProbe = std::function<bool(const btVector3& from, const btVector3& to, GroundContact& contact)>;

// The last ray hit, in the frame of the ground's body, so that later sub-steps can follow the
// ground plane without casting again.
struct RememberedHit {
  bool valid = false;
  btVector3 point, normal;
  btRigidBody* body = nullptr;
  Collider* collider = nullptr;
};

// One wheel as the solver sees it.
struct WheelModel {
  // Mount in the body's centre-of-mass frame: the top of the suspension travel and the wheel
  // object's axes (x right, y up, z forward).
  btVector3 hard_point{0, 0, 0};
  btQuaternion mount_rotation = btQuaternion::getIdentity();

  float radius = 0.5f;
  float mass = 20;
  float suspension_distance = 0.3f;
  float force_app_point_distance = 0;  // forces act this far above the contact, along the wheel's up
  float damping_rate = 0.25f;          // N·m·s of spin damping
  JointSpring spring;
  WheelFrictionCurve forward_friction = default_forward_friction;
  WheelFrictionCurve sideways_friction = default_sideways_friction;

  float motor_torque = 0;   // N·m, + drives forward
  float brake_torque = 0;   // N·m, >= 0
  float steer_degrees = 0;  // about the wheel's up, + turns right

  // Carried from step to step.
  float spin_velocity = 0;  // rad/s, + rolls forward
  float spin_angle = 0;     // rad in [0, 2π)
  float suspension_length = 0.3f;

  // Last sub-step's report.
  bool grounded = false;
  WheelHit hit;
  RememberedHit last_hit;

  // The steered axes in the body frame, rebuilt when the mount or the steering changes.
  struct Axes {
    btQuaternion mount = btQuaternion(0, 0, 0, 0);
    float steer_degrees = 0;
    btVector3 up, forward, right;
  } axes;

  // Working values of the current sub-step.
  struct Rows {
    btVector3 point, arm, normal, forward, side, ground_velocity;
    // Velocity change of the chassis per unit impulse along each row: linear and angular.
    btVector3 normal_shift, forward_shift, side_shift;
    btVector3 normal_turn, forward_turn, side_turn;
    btRigidBody* ground = nullptr;
    float forward_mass = 0, rolling_mass = 0, side_mass = 0;  // effective masses of the rows
    float spin_per_impulse = 0;                               // radius / wheel inertia
    float forward_limit = 0, side_limit = 0, hold_limit = 0;
    float forward_limit_inverse = 0, side_limit_inverse = 0;  // 1 / limit²
    float suspension_impulse = 0, forward_impulse = 0, side_impulse = 0;
    bool locked = false;
  } rows;
};

struct WheelSolverSettings {
  int iterations = 4;               // passes over the friction rows of all wheels, at most
  float converged_impulse = 1e-3f;  // N·s: fewer passes once a pass changes the impulses less
  float low_speed = 0.5f;           // m/s: keeps slips finite at rest
  float stick_speed = 1.5f;         // m/s: static hold fades out by this contact speed
  float rolling_resistance = 0.01f;  // share of the load that resists rolling
};

// One sub-step of length h for all wheels of `body`. Changes the body's velocities, the wheels'
// spin and their reports; applies the reaction to moving ground bodies. With an empty probe the
// wheels follow the planes of their last hits instead of casting rays.
void solve_wheels(btRigidBody& body, std::span<WheelModel* const> wheels, float h, const GroundProbe& probe,
                  const WheelSolverSettings& settings = {});

// Rest length of the suspension for the spring's target position.
float target_length(const WheelModel& wheel);

}  // namespace engine
