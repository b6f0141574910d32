#pragma once
// The F3 panel: frame timing, fixed steps, object and draw counts.
#include <cstddef>

namespace engine {

struct OverlayStats {
  float frame_seconds = 0;     // real time of the last frame
  float smoothed_seconds = 0;  // the engine's smoothed frame time
  long fixed_steps = 0;        // physics steps run in the last frame
  std::size_t objects = 0;
  int drawn = 0;
  int shadow_casters = 0;
  int voices = 0;              // sounds playing
  std::size_t debug_lines = 0;
};

// Builds the panel as an ImGui window; call between ImguiLayer::begin_frame and end_frame.
void draw_debug_overlay(const OverlayStats& stats);

}  // namespace engine
