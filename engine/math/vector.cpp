/*
 * Turns, moves and smooths vectors for the game. Angles, turns and length changes are worked out
 * in double and narrowed to float at the end, while move_towards and smooth_damp stay in float
 * throughout. rotate_towards and slerp_vectors both split a vector into direction and length, hand
 * the direction to turn_towards and treat the length separately. Nothing is kept between calls
 * except the velocity that the smooth_damp caller owns and passes back in.
 */
#include "engine/math/vector.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double zero_length = 1e-5;

double angle_radians(glm::dvec3 a, glm::dvec3 b) {
  const double denominator = std::sqrt(glm::length2(a) * glm::length2(b));
  if (denominator < 1e-15) return 0.0;
  // Rounding can push the quotient of parallel vectors just past 1, where acos would return NaN,
  // hence the clamp.
  return std::acos(std::clamp(glm::dot(a, b) / denominator, -1.0, 1.0));
}

// Unit vector perpendicular to the unit vector n, as close to +Y as possible (+X if n is vertical).
glm::dvec3 perpendicular(glm::dvec3 n) {
  glm::dvec3 p = glm::dvec3(0, 1, 0) - n * n.y;
  if (glm::length2(p) < 1e-12) p = glm::dvec3(1, 0, 0) - n * n.x;
  return glm::normalize(p);
}

// The unit vector a turned by `radians` toward the unit vector b (beyond it for radians > angle).
glm::dvec3 turn_towards(glm::dvec3 a, glm::dvec3 b, double radians) {
  glm::dvec3 axis = glm::cross(a, b);
  const double axis_length = glm::length(axis);
  // Parallel and opposite vectors have no usable cross product, so an axis is picked for them.
  axis = axis_length > 1e-12 ? axis / axis_length : perpendicular(a);
  return glm::angleAxis(radians, axis) * a;
}

// A step from 10 to 4 with max_delta 2 gives 8; a negative max_delta moves away from `to`.
double clamped_move(double from, double to, double max_delta) {
  const double d = to - from;
  return d > 0 ? from + std::min(d, max_delta) : from - std::min(-d, max_delta);
}

}  // namespace

float angle_between(glm::vec3 a, glm::vec3 b) {
  return static_cast<float>(angle_radians(a, b) * (180.0 / std::numbers::pi));
}

float signed_angle(glm::vec3 from, glm::vec3 to, glm::vec3 axis) {
  const double side = glm::dot(glm::dvec3(axis), glm::cross(glm::dvec3(from), glm::dvec3(to)));
  // A zero cross product counts as positive, so opposite vectors give +180.
  return side >= 0 ? angle_between(from, to) : -angle_between(from, to);
}

glm::vec3 move_towards(glm::vec3 current, glm::vec3 target, float max_delta) {
  const glm::vec3 d = target - current;
  const float d2 = glm::length2(d);
  // The zero test prevents a division by zero below. The sign test is needed because squaring
  // would hide a negative max_delta.
  if (d2 == 0.0f || (max_delta >= 0.0f && d2 <= max_delta * max_delta)) return target;
  return current + d * (max_delta / std::sqrt(d2));
}

glm::vec3 rotate_towards(glm::vec3 current, glm::vec3 target, float max_radians, float max_magnitude_delta) {
  const glm::dvec3 c(current), t(target);
  const double lc = glm::length(c), lt = glm::length(t);
  if (lc <= zero_length || lt <= zero_length) return move_towards(current, target, max_magnitude_delta);
  const glm::dvec3 dc = c / lc, dt = t / lt;
  const double angle = angle_radians(dc, dt);
  const glm::dvec3 direction = max_radians >= angle ? dt : turn_towards(dc, dt, max_radians);
  const double length = clamped_move(lc, lt, max_magnitude_delta);
  // Returning target itself avoids the rounding of normalizing and rescaling.
  if (max_radians >= angle && length == lt) return target;
  return glm::vec3(direction * length);
}

glm::vec3 slerp_vectors(glm::vec3 a, glm::vec3 b, float t) {
  // Written as a negation so that a NaN t also returns a.
  if (!(t > 0.0f)) return a;
  if (t >= 1.0f) return b;
  const glm::dvec3 da(a), db(b);
  const double la = glm::length(da), lb = glm::length(db);
  if (la <= zero_length || lb <= zero_length) return lerp_unclamped(a, b, t);
  const glm::dvec3 ua = da / la, ub = db / lb;
  // Halfway between vectors of lengths 1 and 3 that are 90 degrees apart, this turns 45 degrees
  // and the length becomes 2.
  const glm::dvec3 direction = turn_towards(ua, ub, angle_radians(ua, ub) * t);
  return glm::vec3(direction * (la + (lb - la) * t));
}

glm::vec3 smooth_damp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smooth_time,
                      float max_speed, float dt) {
  smooth_time = std::max(1e-4f, smooth_time);
  const float omega = 2.0f / smooth_time;
  const float x = omega * dt;
  // A rational approximation of exp(-x), with no call to exp.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const glm::vec3 original_target = target;
  // With max_speed 10 and smooth_time 0.5, an offset of 20 is treated as 5, and target is moved to
  // match; original_target keeps the real one for the check below.
  const float max_change = std::max(0.0f, max_speed * smooth_time);
  const glm::vec3 change = clamp_magnitude(current - target, max_change);
  target = current - change;
  const glm::vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  glm::vec3 output = target + (change + temp) * decay;
  // As in the scalar version: never past the target, and a call that starts on it stays there.
  if (current == original_target || glm::dot(original_target - current, output - original_target) > 0.0f) {
    output = original_target;
    velocity = glm::vec3(0.0f);
  }
  return output;
}

}  // namespace engine
