#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/keys.h"

namespace engine {

// A bad input script: the message names the file, the event index and what was expected.
class InputScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A timeline of input events in game seconds, read from a JSON file:
//   {"events": [{"t": 0.5, "axis": "Vertical", "value": 1.0},
//               {"t": 0.5, "key": "v", "down": true},
//               {"t": 1.0, "press": "BrakeButton"},
//               {"t": 2.0, "release": "BrakeButton"}]}
// Times never decrease; events with equal times apply in file order.
class InputScript {
 public:
  // Virtual-axis source id of script events; scene object ids are never negative.
  static constexpr int virtual_axis_source = -1;

  static InputScript load(const std::string& path);

  // Applies, in order, every event due at or before game_time not applied yet.
  // Key events are queued on input, so call this before Input::begin_frame for
  // them to count in the same frame. Button presses and releases go to ui.
  void play(float game_time, Input& input,
            const std::function<void(const std::string& button, bool pressed)>& ui);

  bool finished() const { return next_ == events_.size(); }

 private:
  struct AxisEvent {
    std::string axis;
    float value;
  };
  struct KeyEvent {
    Key key;
    bool down;
  };
  struct ButtonEvent {
    std::string button;
    bool pressed;
  };
  struct Event {
    float time;
    std::variant<AxisEvent, KeyEvent, ButtonEvent> action;
  };

  std::vector<Event> events_;
  std::size_t next_ = 0;
};

}  // namespace engine
