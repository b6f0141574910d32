#pragma once
// Where the on-screen widgets go. A ScreenRect's anchor is a point of the window (0..1 from the top
// left); the widget's centre sits at the anchor plus the offset, and offset and size are reference
// pixels of a 1280 x 720 screen, scaled uniformly so a widget keeps its shape in any window.
#include "engine/ui/widgets.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

class Component;
class World;

inline constexpr glm::vec2 reference_screen{1280.0f, 720.0f};

struct PixelRect {
  glm::vec2 min;
  glm::vec2 max;
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

PixelRect to_pixels(const ScreenRect& rect, glm::vec2 screen);

// The images, labels and buttons of every live canvas, back to front: canvases by sort order
// (then scene order), widgets in hierarchy order. Widgets on dormant objects are left out; a
// canvas nested in another draws its own widgets.
std::vector<Component*> widgets_in_drawing_order(World& world);

// The rect of an Image, TextLabel or Button; null for anything else.
const ScreenRect* widget_rect(const Component& widget);

}  // namespace engine
