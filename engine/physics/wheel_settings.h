#pragma once
// The settings records of a wheel collider and the ground-hit record it reports.
#include "engine/core/reflection.h"

#include <glm/vec3.hpp>

namespace engine {

class Collider;

// Suspension spring: force = spring · compression beyond the target + damper · compression speed.
// target_position is the rest point as a fraction of the travel: 0 fully extended, 1 fully compressed.
struct JointSpring {
  float spring = 35000;
  float damper = 4500;
  float target_position = 0.5f;
  RECORD_FIELDS(spring, damper, target_position)
};

// Tyre grip as a function of slip: rises to the extremum, eases to the asymptote, flat beyond.
struct WheelFrictionCurve {
  float extremum_slip = 0.4f;
  float extremum_value = 1;
  float asymptote_slip = 0.8f;
  float asymptote_value = 0.5f;
  float stiffness = 1;
  RECORD_FIELDS(extremum_slip, extremum_value, asymptote_slip, asymptote_value, stiffness)
};

inline constexpr WheelFrictionCurve default_forward_friction{0.4f, 1, 0.8f, 0.5f, 1};
inline constexpr WheelFrictionCurve default_sideways_friction{0.2f, 1, 0.5f, 0.75f, 1};

// Grip coefficient for a slip (its magnitude counts), stiffness included. Finite for any curve
// values: negatives count as 0, and a curve whose asymptote slip is not above its extremum slip
// holds the extremum value beyond it.
float friction_at(const WheelFrictionCurve& curve, float slip);
// The curve's highest grip: its extremum value times stiffness.
float peak_friction(const WheelFrictionCurve& curve);

// Where and how a grounded wheel touches the ground. Directions are unit vectors in world space;
// forward_dir and sideways_dir (to the right) lie in the ground plane.
struct WheelHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  glm::vec3 forward_dir{0.0f};
  glm::vec3 sideways_dir{0.0f};
  float force = 0;          // suspension load, N
  float forward_slip = 0;   // in [-1, 1]: + spinning faster than the ground passes, - braking
  float sideways_slip = 0;  // in [-1, 1]: + the contact slides to the right
  Collider* collider = nullptr;
};

}  // namespace engine
