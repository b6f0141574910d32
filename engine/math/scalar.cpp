#include "engine/math/scalar.h"

namespace engine {

float smooth_damp(float current, float target, float& velocity, float smooth_time, float max_speed,
                  float dt) {
  smooth_time = std::max(1e-4f, smooth_time);
  const float omega = 2.0f / smooth_time;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float original_target = target;
  const float max_change = std::max(0.0f, max_speed * smooth_time);
  const float change = std::max(-max_change, std::min(current - target, max_change));
  target = current - change;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never past the target; a call that starts on the target stays there (the textbook version
  // lets a positive velocity carry it past, but not a negative one).
  const bool passes = current < original_target   ? output > original_target
                      : current > original_target ? output < original_target
                                                  : true;
  if (passes) {
    output = original_target;
    velocity = 0.0f;
  }
  return output;
}

}  // namespace engine
