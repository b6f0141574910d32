/*
 * Tracks which button each pointer holds, so that a button gets one press when its first pointer
 * lands and one release when its last one leaves. The release goes to the button stored at the
 * press; the position of the lift plays no part.
 */
#include "engine/window/ui_pointer.h"

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/window/ui_layout.h"

#include <algorithm>
#include <vector>

namespace engine {

void PointerRouter::pointer_down(World& world, std::int64_t pointer, glm::vec2 position, glm::vec2 screen) {
  pointer_up(world, pointer);  // a lost lift: never hold two buttons with one finger
  const std::vector<Component*> widgets = widgets_in_drawing_order(world);
  // The topmost button under the pointer: the last one drawn.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    auto* button = dynamic_cast<Button*>(*it);
    // Images and labels are skipped, so one drawn over a button doesn't block it.
    if (!button || !to_pixels(button->rect, screen).contains(position)) continue;
    // With fingers 1 and 2 on one button, only 1 presses; lifting 1 then does nothing and lifting
    // 2 releases.
    const bool already_held = std::any_of(held_.begin(), held_.end(), [&](const auto& h) { return h.second.get() == button; });
    held_[pointer] = Ref<Button>(button);
    if (!already_held) world.service<UiSystem>().press(*button);
    return;
  }
}

void PointerRouter::pointer_up(World& world, std::int64_t pointer) {
  const auto it = held_.find(pointer);
  if (it == held_.end()) return;
  Button* button = it->second.get();
  // Erased before the search below, or this pointer would count as still holding the button.
  held_.erase(it);
  if (!button) return;  // destroyed meanwhile
  const bool still_held = std::any_of(held_.begin(), held_.end(), [&](const auto& h) { return h.second.get() == button; });
  if (!still_held) world.service<UiSystem>().release(*button);
}

void PointerRouter::release_all(World& world) {
  while (!held_.empty()) pointer_up(world, held_.begin()->first);
}

Button* PointerRouter::held_by(std::int64_t pointer) const {
  const auto it = held_.find(pointer);
  return it == held_.end() ? nullptr : it->second.get();
}

}  // namespace engine
