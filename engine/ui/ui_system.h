#pragma once
// Delivers button presses and releases, from touches, the mouse, input scripts or the autopilot,
// at the UI step of the frame (before the ticks).
#include "engine/core/ref.h"
#include "engine/core/service.h"

#include <string>
#include <vector>

namespace engine {

class Button;

class UiSystem : public Service {
 public:
  using Service::Service;

  // By the button object's name (first live match); queued until the UI step.
  void press(const std::string& button);
  void release(const std::string& button);
  void click(const std::string& button);
  // Queued for a button already found (touches on screen).
  void press(Button& button);
  void release(Button& button);

  void before_tick() override;
  void scene_unloaded() override { events_.clear(); }

 private:
  struct Event {
    std::string name;
    Ref<Button> button;
    bool down;
  };
  std::vector<Event> events_;
};

}  // namespace engine
