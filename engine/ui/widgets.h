#pragma once
// Screen-space UI: canvases hold widgets; a widget's place is an anchor on the screen (0..1 in each
// axis, from the top left) plus an offset and a size in reference pixels (1280 x 720).
#include "engine/core/component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace engine {

struct ScreenRect {
  glm::vec2 anchor{0.5f, 0.5f};
  glm::vec2 offset{0.0f, 0.0f};
  glm::vec2 size{160.0f, 60.0f};
  RECORD_FIELDS(anchor, offset, size)
};

// Marks the root of a screen overlay; switching it live or dormant shows or hides everything under it.
class Canvas : public Component {
 public:
  COMPONENT(Canvas)
  int sort_order = 0;  // higher draws on top
  FIELDS(sort_order)
};

class Image : public Component {
 public:
  COMPONENT(Image)
  ScreenRect rect;
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string sprite;
  FIELDS(rect, color, sprite)
};

class TextLabel : public Component {
 public:
  COMPONENT(TextLabel)
  ScreenRect rect;
  std::string text;
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  float font_size = 24.0f;
  FIELDS(rect, text, color, font_size)
};

}  // namespace engine
