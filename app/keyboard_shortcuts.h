#pragma once
// Keys for the on-screen controls of the driving canvas, so the game plays from the keyboard
// alone. A key presses the first live button of its list while held and releases it when let go;
// a list with several names (the camera and door buttons) reaches whichever of them is live.
#include "engine/core/service.h"
#include "engine/input/keys.h"

#include <string>
#include <vector>

namespace app {

struct Shortcut {
  engine::Key key;
  std::vector<std::string> buttons;
  std::string what;  // for the help text
};

const std::vector<Shortcut>& driving_shortcuts();

class KeyboardShortcuts : public engine::Service {
 public:
  using Service::Service;
  void begin_frame(float dt) override;
  void scene_unloaded() override { held_.clear(); }

 private:
  struct Held {
    engine::Key key;
    std::string button;
  };
  std::vector<Held> held_;
};

}  // namespace app
