#include "engine/math/rotation.h"

#include "engine/math/constants.h"

#include <glm/gtx/norm.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

// Computed in double: the inputs are floats, so results are exact to float precision, even
// near ±90° pitch and near parallel or opposite vectors.
namespace engine {
namespace {

constexpr glm::dvec3 x_axis(1, 0, 0), y_axis(0, 1, 0), z_axis(0, 0, 1);

glm::dquat identity() { return glm::dquat(1, 0, 0, 0); }

glm::dquat unit(glm::dquat d) {
  const double len2 = glm::dot(d, d);
  if (!(len2 > 0.0) || !std::isfinite(len2)) return identity();
  return d / std::sqrt(len2);
}

glm::dquat about(double degrees, glm::dvec3 unit_axis) {
  return glm::angleAxis(glm::radians(degrees), unit_axis);
}

// Degrees in [0, 360) once rounded to float.
float wrap_degrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0.0) d += 360.0;
  const float f = static_cast<float>(d);
  return f >= 360.0f || f == 0.0f ? 0.0f : f;  // also turns −0 into +0
}

// Unit vector perpendicular to the unit vector n, as close to +Y as possible (+X if n is vertical).
glm::dvec3 perpendicular(glm::dvec3 n) {
  glm::dvec3 p = y_axis - n * n.y;
  if (glm::length2(p) < 1e-12) p = x_axis - n * n.x;
  return glm::normalize(p);
}

// Shortest rotation between unit vectors.
glm::dquat from_to_unit(glm::dvec3 a, glm::dvec3 b) {
  const double w = 1.0 + glm::dot(a, b);
  if (w < 1e-12) {  // opposite: half-turn about a perpendicular axis
    const glm::dvec3 axis = perpendicular(a);
    return glm::dquat(0, axis.x, axis.y, axis.z);
  }
  const glm::dvec3 c = glm::cross(a, b);
  return glm::normalize(glm::dquat(w, c.x, c.y, c.z));
}

}  // namespace

glm::quat from_euler(glm::vec3 degrees) {
  return glm::quat(about(degrees.y, y_axis) * about(degrees.x, x_axis) * about(degrees.z, z_axis));
}

glm::vec3 to_euler(glm::quat q) {
  const glm::dquat u = unit(glm::dquat(q));
  const double x = u.x, y = u.y, z = u.z, w = u.w;
  // Columns of the rotation matrix: where +Z (forward), +X (right) and +Y (up) go.
  const glm::dvec3 f(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y));
  const glm::dvec3 r(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y));
  const double uy = 1 - 2 * (x * x + z * z);
  // R = Ry(yaw)·Rx(pitch)·Rz(roll): f = (cos p·sin yaw, −sin p, cos p·cos yaw), r.y = sin roll·cos p,
  // up.y = cos roll·cos p.
  const double horizontal = std::hypot(f.x, f.z);
  double pitch, yaw, roll;
  if (horizontal > 1e-6) {
    pitch = std::atan2(-f.y, horizontal);
    yaw = std::atan2(f.x, f.z);
    roll = std::atan2(r.y, uy);
  } else {  // gimbal lock: R = Ry(yaw ∓ roll)·Rx(±90); put the whole turn into yaw, r = Ry(yaw)·(1,0,0)
    pitch = f.y < 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    yaw = std::atan2(-r.z, r.x);
    roll = 0.0;
  }
  constexpr double to_degrees = 180.0 / std::numbers::pi;
  return glm::vec3(wrap_degrees(pitch * to_degrees), wrap_degrees(yaw * to_degrees),
                   wrap_degrees(roll * to_degrees));
}

glm::quat angle_axis(float degrees, glm::vec3 axis) {
  const glm::dvec3 a(axis);
  const double len = glm::length(a);
  if (!(len > 0.0) || !std::isfinite(len)) return glm::quat(1, 0, 0, 0);
  return glm::quat(about(degrees, a / len));
}

glm::quat look_rotation(glm::vec3 forward, glm::vec3 up) {
  const glm::dvec3 f0(forward), u(up);
  const double fl = glm::length(f0);
  if (!(fl > 0.0) || !std::isfinite(fl)) return glm::quat(1, 0, 0, 0);
  const glm::dvec3 f = f0 / fl;
  glm::dvec3 r = glm::cross(u, f);
  const double rl = glm::length(r);
  if (!(rl > 1e-9 * glm::length(u)))
    return glm::quat(from_to_unit(z_axis, f));  // up parallel to forward, or zero
  r /= rl;
  const glm::dmat3 basis(r, glm::cross(f, r), f);  // columns: right, up, forward
  return glm::quat(glm::normalize(glm::quat_cast(basis)));
}

glm::quat from_to_rotation(glm::vec3 from, glm::vec3 to) {
  const glm::dvec3 a(from), b(to);
  const double la = glm::length(a), lb = glm::length(b);
  if (!(la > 0.0) || !(lb > 0.0) || !std::isfinite(la) || !std::isfinite(lb)) return glm::quat(1, 0, 0, 0);
  return glm::quat(from_to_unit(a / la, b / lb));
}

glm::quat normalized(glm::quat q) { return glm::quat(unit(glm::dquat(q))); }

float angle_between(glm::quat a, glm::quat b) {
  const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * rad2deg;
}

glm::quat slerp_unclamped(glm::quat a, glm::quat b, float t) {
  const glm::dquat r =
      glm::slerp(unit(glm::dquat(a)), unit(glm::dquat(b)), static_cast<double>(t));  // shorter arc
  return glm::quat(unit(r));
}

glm::quat rotate_towards(glm::quat from, glm::quat to, float max_degrees) {
  const float angle = angle_between(from, to);
  if (angle == 0.0f || max_degrees >= angle) return to;
  return slerp_unclamped(from, to, std::min(1.0f, max_degrees / angle));
}

}  // namespace engine
