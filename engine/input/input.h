#pragma once

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/keys.h"

namespace engine {

// The input state of one frame. Backends, input scripts and the UI feed events;
// begin_frame, called once at the start of every frame before the fixed steps,
// turns them into the state every query reads for the rest of that frame.
//
// Two families of axes share the names "Horizontal" and "Vertical":
//   virtual axes: set by on-screen controls plus the keyboard, unsmoothed;
//   engine axes: keyboard and mouse only, smoothed (axis) or raw (axis_raw).
class Input {
 public:
  // --- events ---

  // Queued until the next begin_frame. A down event for a held key (auto-repeat)
  // and an up event for a released key change nothing.
  void key_event(Key key, bool down);

  // Accumulated until the next begin_frame. dy is positive upwards.
  void mouse_motion(float dx, float dy);

  // Each source (an on-screen control, the input script) holds its own
  // contribution to a virtual axis until it releases it. Takes effect at once.
  void set_virtual_axis(std::string_view axis, int source, float value);
  void release_virtual_axis(std::string_view axis, int source);
  // For a control that goes dormant while held: its axes must fall back, not stick.
  void release_all_virtual(int source);

  // Starts a frame of dt seconds: applies the queued key events, advances the
  // smoothed axes and latches the mouse motion since the last frame.
  void begin_frame(float dt);

  // --- queries ---

  // Clamped sum of the held contributions and the keyboard's (arrows, WASD):
  // "Horizontal" right positive, "Vertical" forward positive; in [-1, 1].
  // An axis nothing feeds, or an unknown one, reads 0.
  float virtual_axis(std::string_view axis) const;

  // Engine axes "Horizontal", "Vertical" (arrows, WASD), "Jump" (space),
  // "Mouse X", "Mouse Y" (mouse delta of the frame x 0.1). axis() smooths the
  // key axes; axis_raw() reads -1, 0 or 1. The mouse axes are never smoothed.
  // Unknown names read 0.
  float axis(std::string_view name) const;
  float axis_raw(std::string_view name) const;

  // Edges are per frame, not per read: key_down / key_up stay true in every
  // fixed step of the frame the key changed in, and a frame without a fixed
  // step misses them there. Game code relies on that timing as it is.
  // A press and release within one frame reports both edges, and held false.
  bool key_held(Key key) const;
  bool key_down(Key key) const;
  bool key_up(Key key) const;

  // "Jump" went down this frame (space), with the same per-frame timing.
  bool button_down(std::string_view button) const;

 private:
  float keyboard_horizontal() const;
  float keyboard_vertical() const;
  float keyboard_jump() const;

  std::vector<std::pair<Key, bool>> queued_keys_;
  std::set<Key> held_;
  std::set<Key> went_down_;
  std::set<Key> went_up_;

  float pending_mouse_dx_ = 0;
  float pending_mouse_dy_ = 0;
  float mouse_dx_ = 0;
  float mouse_dy_ = 0;

  // Smoothed engine axes Horizontal, Vertical, Jump.
  std::array<float, 3> smoothed_{};

  // axis name -> source id -> contribution
  std::map<std::string, std::map<int, float>, std::less<>> virtual_axes_;
};

}  // namespace engine
