/*
 * Queues presses and releases as events and plays them back in order at the UI step, finding the
 * button by its reference or else by its object's name.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace engine {

void UiSystem::press(const std::string& button) { events_.push_back({button, {}, true}); }
void UiSystem::release(const std::string& button) { events_.push_back({button, {}, false}); }
void UiSystem::click(const std::string& button) {
  press(button);
  release(button);
}
void UiSystem::press(Button& button) { events_.push_back({{}, Ref<Button>(button), true}); }
void UiSystem::release(Button& button) { events_.push_back({{}, Ref<Button>(button), false}); }

void UiSystem::before_tick() {
  // The queue is moved out first, so an event queued by a button's bound method waits for the next
  // step and cannot disturb this loop.
  std::vector<Event> events = std::move(events_);
  events_.clear();
  for (const Event& e : events) {
    Button* button = e.button.get();
    if (!button && e.name.empty()) continue;  // destroyed since the touch
    if (!button) {
      // A held button is released even if another one of that name is live now.
      for (Button* b : world().find_components<Button>(true))
        if (b->object().name() == e.name && (e.down ? b->object().live() : b->held())) {
          button = b;
          break;
        }
    }
    if (!button) {
      // A release with no held match is dropped silently: the button may have been released
      // already on going dormant.
      if (e.down) log_warning("ui: no live button named {}", e.name);
      continue;
    }
    if (e.down) button->press();
    else button->release();
  }
}

}  // namespace engine
