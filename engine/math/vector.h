#pragma once
// glm::vec3 helpers with the game's thresholds. Plain algebra (dot, cross, length, length2) is GLM's.
#include <glm/geometric.hpp>
#include <glm/gtx/norm.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace engine {

// v / |v|, or the zero vector when |v| <= 1e-5.
inline glm::vec3 normalized(glm::vec3 v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

// Equal when the squared length of the difference is below 1e-10.
inline bool vectors_equal(glm::vec3 a, glm::vec3 b) { return glm::length2(a - b) < 1e-10f; }

inline float distance(glm::vec3 a, glm::vec3 b) { return glm::length(a - b); }
inline float distance_squared(glm::vec3 a, glm::vec3 b) { return glm::length2(a - b); }

// a + (b − a)·t, t clamped to [0, 1] / not clamped.
inline glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t) {
  return a + (b - a) * (t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
}
inline glm::vec3 lerp_unclamped(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

// Unsigned angle in degrees, in [0, 180]; 0 when sqrt(|a|²·|b|²) < 1e-15.
float angle_between(glm::vec3 a, glm::vec3 b);

// angle_between(from, to), negative when cross(from, to) points against axis
// (about +Y, +Z toward +X is positive: a turn to the right).
float signed_angle(glm::vec3 from, glm::vec3 to, glm::vec3 axis);

// v without its component along normal; v itself when the normal is (nearly) zero.
inline glm::vec3 project_on_plane(glm::vec3 v, glm::vec3 normal) {
  const float n2 = glm::dot(normal, normal);
  return n2 < 1e-15f ? v : v - normal * (glm::dot(v, normal) / n2);
}

// v shortened to length max if it is longer.
inline glm::vec3 clamp_magnitude(glm::vec3 v, float max) {
  const float len2 = glm::length2(v);
  return len2 > max * max ? v * (max / std::sqrt(len2)) : v;
}

// Moves the point current toward target by at most max_delta (a negative max_delta moves away).
glm::vec3 move_towards(glm::vec3 current, glm::vec3 target, float max_delta);

// Turns the direction of current toward that of target by at most max_radians and changes its
// length toward target's by at most max_magnitude_delta. When either vector is shorter than
// 1e-5 it moves as a point (move_towards by max_magnitude_delta). Opposite vectors turn about
// the axis perpendicular to current that is closest to +Y (+X for vertical vectors).
glm::vec3 rotate_towards(glm::vec3 current, glm::vec3 target, float max_radians, float max_magnitude_delta);

// Positions as vectors from the origin: slerp of the directions, lerp of the lengths; t clamped.
// Falls back to the straight lerp when either vector is shorter than 1e-5.
glm::vec3 slerp_vectors(glm::vec3 a, glm::vec3 b, float t);

// Vector version of the scalar smooth_damp: the offset to target is limited to max_speed·smooth_time,
// and the result never passes target (measured along the direction from current to target).
glm::vec3 smooth_damp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smooth_time,
                      float max_speed, float dt);

}  // namespace engine
