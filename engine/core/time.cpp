#include "engine/core/time.h"

#include <algorithm>

namespace engine {

void Time::begin_frame(float dt) {
  raw_frame_time_ = dt;
  frame_time_ = std::clamp(dt, 0.0f, max_frame_time);
  smoothed_ = frames_ == 0 ? frame_time_ : smoothed_ + 0.2f * (frame_time_ - smoothed_);
  clock_ += frame_time_;
  accumulator_ += frame_time_;
  ++frames_;
}

bool Time::next_fixed_step() {
  // A small tolerance keeps 50 steps in one second of 1/50 s frames despite rounding.
  if (accumulator_ + 1e-7 < fixed_step) {
    in_fixed_step_ = false;
    return false;
  }
  accumulator_ -= fixed_step;
  fixed_clock_ += fixed_step;
  ++fixed_steps_;
  in_fixed_step_ = true;
  return true;
}

void Time::reset() { *this = Time(); }

}  // namespace engine
