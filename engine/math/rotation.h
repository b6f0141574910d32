#pragma once
// Rotations as glm::quat in the game's conventions: +X right, +Y up, +Z forward. Positive yaw
// (about +Y) turns +Z toward +X, positive pitch (about +X) lowers the nose, positive roll
// (about +Z) raises the right side. Angles are in degrees.
//
// A quaternion with all components 0 is a legal stored value: every function here returns
// something finite for it (the normalising ones treat it as the identity).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace engine {

// Euler angles (x pitch, y yaw, z roll) in degrees: roll first, then pitch, then yaw,
// about the fixed axes: q = qY·qX·qZ.
glm::quat from_euler(glm::vec3 degrees);

// The inverse of from_euler, each component in [0, 360). Pitch comes back in [0, 90] or
// [270, 360); at ±90 pitch (within ~1e-6 rad) roll is 0 and yaw carries the whole turn about +Y.
glm::vec3 to_euler(glm::quat q);

// Rotation by `degrees` about `axis` (any length); the identity for a zero axis.
glm::quat angle_axis(float degrees, glm::vec3 axis);

// The rotation whose forward is `forward` and whose up is as close to `up` as possible.
// Zero forward → identity. Forward parallel to up (or zero up) → from_to_rotation(+Z, forward),
// so looking straight up reads as pitch 270, straight down as pitch 90, with yaw and roll 0.
glm::quat look_rotation(glm::vec3 forward, glm::vec3 up = glm::vec3(0, 1, 0));

// The shortest rotation turning the direction of `from` into that of `to`. Zero vector →
// identity; opposite vectors → 180° about the axis perpendicular to `from` closest to +Y
// (+X when `from` is vertical), so horizontal directions turn about the vertical.
glm::quat from_to_rotation(glm::vec3 from, glm::vec3 to);

// q / |q|, or the identity for a zero (or non-finite) quaternion.
glm::quat normalized(glm::quat q);

// Same rotation: |dot| > 0.999999 (q and −q are equal).
inline bool rotations_equal(glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) > 0.999999f; }

// Angle in degrees between two rotations: 0 if min(|dot|, 1) > 0.999999, else 2·acos(min(|dot|, 1))·57.29578.
float angle_between(glm::quat a, glm::quat b);

// Spherical interpolation along the shorter arc; the result is normalised. slerp clamps t to [0, 1].
glm::quat slerp_unclamped(glm::quat a, glm::quat b, float t);
inline glm::quat slerp(glm::quat a, glm::quat b, float t) {
  return slerp_unclamped(a, b, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
}

// Turns from toward to by at most max_degrees; returns `to` when it is within reach.
glm::quat rotate_towards(glm::quat from, glm::quat to, float max_degrees);

inline glm::vec3 forward(glm::quat q) { return q * glm::vec3(0, 0, 1); }
inline glm::vec3 right(glm::quat q) { return q * glm::vec3(1, 0, 0); }
inline glm::vec3 up(glm::quat q) { return q * glm::vec3(0, 1, 0); }

}  // namespace engine
