/*
 * Turns queued key and mouse events into per-frame state and serves it as keys, axes and buttons.
 * Events only accumulate until begin_frame applies them, so key and mouse readings stay constant
 * for the rest of the frame. The named engine axes read keyboard and mouse, with smoothing on the
 * key axes. Virtual axes are separate: they add contributions from numbered sources and show up
 * only in virtual_axis.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace engine {
namespace {

// Units per second a smoothed axis moves toward its key target, and back to 0.
constexpr float smoothing_rate = 3.0f;
constexpr float mouse_axis_scale = 0.1f;

// The key axes come first: they index Input::smoothed_.
enum class EngineAxis { Horizontal, Vertical, Jump, MouseX, MouseY };

std::optional<EngineAxis> engine_axis_named(std::string_view name) {
  if (name == "Horizontal") return EngineAxis::Horizontal;
  if (name == "Vertical") return EngineAxis::Vertical;
  if (name == "Jump") return EngineAxis::Jump;
  if (name == "Mouse X") return EngineAxis::MouseX;
  if (name == "Mouse Y") return EngineAxis::MouseY;
  return std::nullopt;
}

// Lands exactly on the target when it is within one step, so the value never overshoots or
// jitters.
float move_towards(float value, float target, float max_step) {
  if (std::abs(target - value) <= max_step) return target;
  return value + std::copysign(max_step, target - value);
}

float smooth_towards(float value, float target, float dt) {
  // Reversing the key jumps through 0 at once instead of gliding back first.
  if (value * target < 0) value = 0;
  // With dt 0.02 the step is 0.06, so going from 0 to 1 takes about a third of a second. At 0.9
  // with target -1, the value drops to 0 and then reads -0.06.
  return move_towards(value, target, smoothing_rate * dt);
}

}  // namespace

void Input::key_event(Key key, bool down) { queued_keys_.emplace_back(key, down); }

void Input::mouse_motion(float dx, float dy) {
  pending_mouse_dx_ += dx;
  pending_mouse_dy_ += dy;
}

// Each source holds one value per axis, and a new value replaces its old one. A string key is
// built only when the axis is first seen.
void Input::set_virtual_axis(std::string_view axis, int source, float value) {
  auto it = virtual_axes_.find(axis);
  if (it == virtual_axes_.end()) it = virtual_axes_.try_emplace(std::string(axis)).first;
  it->second[source] = value;
}

void Input::release_virtual_axis(std::string_view axis, int source) {
  if (const auto it = virtual_axes_.find(axis); it != virtual_axes_.end()) it->second.erase(source);
}

void Input::release_all_virtual(int source) {
  for (auto& [name, contributions] : virtual_axes_) contributions.erase(source);
}

void Input::begin_frame(float dt) {
  went_down_.clear();
  went_up_.clear();
  for (const auto& [key, down] : queued_keys_) {
    if (down) {
      // A repeated down event for a held key fails to insert and so is no new press. A press and
      // release queued in the same frame set both key_down and key_up, while key_held reads false.
      if (held_.insert(key).second) went_down_.insert(key);
    } else if (held_.erase(key) > 0) {
      went_up_.insert(key);
    }
  }
  queued_keys_.clear();

  // Read after the key events are applied, and in the order of EngineAxis, because axis() indexes
  // smoothed_ by it.
  const std::array<float, 3> targets{keyboard_horizontal(), keyboard_vertical(), keyboard_jump()};
  for (std::size_t i = 0; i < smoothed_.size(); ++i)
    smoothed_[i] = smooth_towards(smoothed_[i], targets[i], dt);

  // Takes the motion summed since the last frame and zeroes it, so that it counts once.
  mouse_dx_ = std::exchange(pending_mouse_dx_, 0.0f);
  mouse_dy_ = std::exchange(pending_mouse_dy_, 0.0f);
}

float Input::virtual_axis(std::string_view axis) const {
  float sum = 0;
  if (axis == "Horizontal") sum = keyboard_horizontal();
  if (axis == "Vertical") sum = keyboard_vertical();
  if (const auto it = virtual_axes_.find(axis); it != virtual_axes_.end())
    for (const auto& [source, value] : it->second) sum += value;
  // Holding D with a source at -0.4 gives 0.6; with a source at 0.5 the sum 1.5 is cut to 1.
  return std::clamp(sum, -1.0f, 1.0f);
}

float Input::axis(std::string_view name) const {
  const auto axis = engine_axis_named(name);
  if (axis && *axis <= EngineAxis::Jump) return smoothed_[static_cast<std::size_t>(*axis)];
  return axis_raw(name);  // the mouse axes are never smoothed; unknown names read 0
}

float Input::axis_raw(std::string_view name) const {
  const auto axis = engine_axis_named(name);
  if (!axis) return 0;
  switch (*axis) {
    case EngineAxis::Horizontal: return keyboard_horizontal();
    case EngineAxis::Vertical: return keyboard_vertical();
    case EngineAxis::Jump: return keyboard_jump();
    // Raw motion is scaled but not clamped: 25 units read as 2.5.
    case EngineAxis::MouseX: return mouse_dx_ * mouse_axis_scale;
    case EngineAxis::MouseY: return mouse_dy_ * mouse_axis_scale;
  }
  return 0;
}

bool Input::key_held(Key key) const { return held_.contains(key); }
bool Input::key_down(Key key) const { return went_down_.contains(key); }
bool Input::key_up(Key key) const { return went_up_.contains(key); }

bool Input::button_down(std::string_view button) const { return button == "Jump" && key_down(Key::Space); }

float Input::keyboard_horizontal() const {
  const bool right = key_held(Key::Right) || key_held(Key::D);
  const bool left = key_held(Key::Left) || key_held(Key::A);
  // Opposite keys cancel to 0, and holding both D and Right still gives 1, not 2.
  return static_cast<float>(right) - static_cast<float>(left);
}

float Input::keyboard_vertical() const {
  const bool forward = key_held(Key::Up) || key_held(Key::W);
  const bool back = key_held(Key::Down) || key_held(Key::S);
  return static_cast<float>(forward) - static_cast<float>(back);
}

float Input::keyboard_jump() const { return key_held(Key::Space) ? 1.0f : 0.0f; }

}  // namespace engine
