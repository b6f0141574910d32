#pragma once
// Scalar helpers: clamped interpolation, angle wrapping in degrees, stepping and damping.
#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// a + (b − a)·t with t clamped to [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }

// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float inverse_lerp(float a, float b, float value) {
  return a != b ? clamp01((value - a) / (b - a)) : 0.0f;
}

// t − floor(t / length)·length, kept in [0, length] against rounding. length > 0.
inline float repeat(float t, float length) {
  float r = t - std::floor(t / length) * length;
  return r < 0.0f ? 0.0f : (r > length ? length : r);
}

// Shortest signed difference target − current in degrees, in (−180, 180].
inline float delta_angle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  return d > 180.0f ? d - 360.0f : d;
}

// Heading lerp: the difference is wrapped to [0, 360), then −360 above 180; t clamped.
// The result is not wrapped: lerp_angle(350, 10, 0.5) == 360.
inline float lerp_angle(float a, float b, float t) { return a + delta_angle(a, b) * clamp01(t); }

// 1 for v >= 0 (including −0), −1 otherwise.
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Moves current toward target by at most max_delta (a negative max_delta moves away).
inline float move_towards(float current, float target, float max_delta) {
  if (std::abs(target - current) <= max_delta) return target;
  return current + sign(target - current) * max_delta;
}

// move_towards for angles in degrees, along the shortest way round; returns target when within reach.
inline float move_towards_angle(float current, float target, float max_delta) {
  float d = delta_angle(current, target);
  if (-max_delta < d && d < max_delta) return target;
  return move_towards(current, current + d, max_delta);
}

// Equal up to a relative 1e-6 (or a few denormals near zero).
inline bool approximately(float a, float b) {
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                    std::numeric_limits<float>::denorm_min() * 8.0f);
}

// Critically damped spring toward target (the usual second-order approximation). velocity is
// the caller's state. The change per call is limited as if the speed were at most max_speed
// (pass largest_float or infinity for no limit); the result never passes target. smooth_time is
// at least 1e-4; dt == 0 leaves current unchanged.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float max_speed, float dt);

}  // namespace engine
