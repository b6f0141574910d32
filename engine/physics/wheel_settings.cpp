/*
 * Evaluates tyre friction curves, cleaning each curve value as it is read so that odd settings
 * still give finite grip.
 */
#include "engine/physics/wheel_settings.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Keeps a designer value usable: NaN and negatives become 0, huge values a large finite one.
float sane(float v) { return v > 0.0f ? std::min(v, 1e6f) : 0.0f; }

}  // namespace

float friction_at(const WheelFrictionCurve& curve, float slip) {
  const float s = std::abs(slip);
  const float extremum_slip = sane(curve.extremum_slip);
  const float extremum_value = sane(curve.extremum_value);
  const float asymptote_slip = sane(curve.asymptote_slip);
  const float asymptote_value = sane(curve.asymptote_value);
  const bool has_tail = asymptote_slip > extremum_slip;

  float value;
  // With an extremum slip of 0 this branch is never taken, so the division cannot be by zero.
  if (s < extremum_slip) {
    const float u = s / extremum_slip;  // zero slope at the extremum
    // With the default forward curve, slip 0.2 gives u = 0.5 and grip 0.75.
    value = extremum_value * u * (2.0f - u);
  } else if (has_tail && s < asymptote_slip) {
    const float t = (s - extremum_slip) / (asymptote_slip - extremum_slip);
    // Smoothstep, flat at both ends: default forward slip 0.6 gives t = 0.5 and grip 0.75, halfway
    // from 1 to 0.5.
    value = extremum_value + (asymptote_value - extremum_value) * t * t * (3.0f - 2.0f * t);
  } else {
    value = has_tail ? asymptote_value : extremum_value;
  }
  return std::isfinite(value) ? value * sane(curve.stiffness) : 0.0f;
}

float peak_friction(const WheelFrictionCurve& curve) { return sane(curve.extremum_value) * sane(curve.stiffness); }

}  // namespace engine
