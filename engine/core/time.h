#pragma once
// Game time. Inside fixed steps (and the physics callbacks they trigger) the frame time is the
// fixed step and "now" is the fixed-step clock. Game time is never scaled.
namespace engine {

class Time {
 public:
  static constexpr float fixed_step = 0.02f;
  static constexpr float max_frame_time = 0.333f;

  float frame_time() const { return in_fixed_step_ ? fixed_step : frame_time_; }
  float unclamped_frame_time() const { return raw_frame_time_; }
  float smoothed_frame_time() const { return smoothed_; }
  double now() const { return in_fixed_step_ ? fixed_clock_ : clock_; }
  double frame_clock() const { return clock_; }
  long frame_count() const { return frames_; }
  long fixed_step_count() const { return fixed_steps_; }
  bool in_fixed_step() const { return in_fixed_step_; }

  // Frame loop side.
  void begin_frame(float dt);
  // True while another fixed step is due this frame; advances the fixed clock.
  bool next_fixed_step();
  void end_fixed_steps() { in_fixed_step_ = false; }
  void reset();

 private:
  float frame_time_ = 0.0f;
  float raw_frame_time_ = 0.0f;
  float smoothed_ = fixed_step;
  double clock_ = 0.0;
  double fixed_clock_ = 0.0;
  double accumulator_ = 0.0;
  long frames_ = 0;
  long fixed_steps_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace engine
