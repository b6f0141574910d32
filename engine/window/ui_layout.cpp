/*
 * Finds the widgets to draw and turns their reference rects into window pixels. Canvases are
 * sorted, then each one's object tree is walked depth first, parents before children, so a later
 * entry in the list lies on top.
 */
#include "engine/window/ui_layout.h"

#include "engine/core/world.h"
#include "engine/ui/button.h"

#include <algorithm>

namespace engine {
namespace {

void collect(SceneObject& object, const SceneObject& canvas_root, std::vector<Component*>& out) {
  if (!object.live()) return;
  // A nested canvas is found and sorted on its own; entering it here would list its widgets twice.
  if (&object != &canvas_root && object.get_component<Canvas>()) return;
  for (const auto& c : object.components())
    if (c->alive() && widget_rect(*c)) out.push_back(c.get());
  for (SceneObject* child : object.children()) collect(*child, canvas_root, out);
}

}  // namespace

// On a 1920 x 720 window the scale is min(1.5, 1) = 1: anchor (1, 1), offset (-100, -50) and size
// (80, 40) give (1780, 650) to (1860, 690).
PixelRect to_pixels(const ScreenRect& rect, glm::vec2 screen) {
  const float scale = std::min(screen.x / reference_screen.x, screen.y / reference_screen.y);
  const glm::vec2 centre = rect.anchor * screen + rect.offset * scale;
  const glm::vec2 half = rect.size * scale * 0.5f;
  return {centre - half, centre + half};
}

std::vector<Component*> widgets_in_drawing_order(World& world) {
  std::vector<Canvas*> canvases = world.find_components<Canvas>();
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  std::vector<Component*> widgets;
  for (Canvas* canvas : canvases) collect(canvas->object(), canvas->object(), widgets);
  return widgets;
}

const ScreenRect* widget_rect(const Component& widget) {
  if (const auto* image = dynamic_cast<const Image*>(&widget)) return &image->rect;
  if (const auto* label = dynamic_cast<const TextLabel*>(&widget)) return &label->rect;
  if (const auto* button = dynamic_cast<const Button*>(&widget)) return &button->rect;
  return nullptr;
}

}  // namespace engine
