/*
 * Turns key presses into presses of the on-screen buttons, looked up by name in one table. Each
 * press is remembered until its key is let go, so the button released is the one that was pressed.
 */
#include "app/keyboard_shortcuts.h"

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

#include <algorithm>

namespace app {

using engine::Key;

const std::vector<Shortcut>& driving_shortcuts() {
  static const std::vector<Shortcut> list = {
      {Key::Space, {"BrakePedal"}, "brake"},
      {Key::H, {"HornButton"}, "horn"},
      {Key::Q, {"LeftIndicatorButton"}, "left indicator"},
      {Key::E, {"RightIndicatorButton"}, "right indicator"},
      {Key::K, {"KeyOnButton"}, "key on"},
      {Key::L, {"KeyOffButton"}, "key off"},
      {Key::G, {"GearDButton"}, "gear D"},
      {Key::R, {"GearRButton"}, "gear R"},
      {Key::C, {"CameraButtonMain", "CameraButtonDriver", "CameraButtonOrbit"}, "next camera"},
      {Key::O, {"DoorOpenButton", "DoorCloseButton"}, "open or close the doors"},
      {Key::N, {"RotateButton2"}, "turn the orbit camera left"},
      {Key::M, {"RotateButton1"}, "turn the orbit camera right"},
  };
  return list;
}

void KeyboardShortcuts::begin_frame(float) {
  engine::Input& input = world().input();
  auto& ui = world().service<engine::UiSystem>();
  for (const Shortcut& s : driving_shortcuts()) {
    if (input.key_down(s.key)) {
      // List order decides when several names are live; when none is, the key does nothing.
      auto live = std::find_if(s.buttons.begin(), s.buttons.end(),
                               [&](const std::string& name) { return world().find(name) != nullptr; });
      if (live == s.buttons.end()) continue;
      ui.press(*live);
      // The name is kept because the live button may change while the key is down: O may press
      // DoorOpenButton and come up when only DoorCloseButton is live.
      held_.push_back({s.key, *live});
    }
    if (input.key_up(s.key)) {
      for (const Held& h : held_)
        if (h.key == s.key) ui.release(h.button);
      std::erase_if(held_, [&](const Held& h) { return h.key == s.key; });
    }
  }
}

}  // namespace app
