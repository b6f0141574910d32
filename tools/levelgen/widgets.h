#pragma once
// Screen widgets for scene files: canvases, labels and buttons whose taps call component methods.
// Places are in the engine's reference screen of 1280 x 720: an anchor (0..1 from the top left),
// an offset of the centre from it and a size, in pixels.
#include "tools/levelgen/scene_writer.h"

#include <glm/vec2.hpp>

#include <string>

namespace levelgen {

Json screen_place(glm::vec2 anchor, glm::vec2 offset, glm::vec2 size);
// One bound call: a public parameterless method of the component of that type on the object.
Json method_call(int target, const std::string& component, const std::string& method);

int canvas(SceneWriter& w, const std::string& name, int parent = 0, int sort_order = 0, bool active = true);
int text_label(SceneWriter& w, int parent, const std::string& name, const std::string& text, Json place,
               float font_size = 24.0f);
int panel(SceneWriter& w, int parent, const std::string& name, Json place, glm::vec4 colour, bool active = true);

struct ClickButton {
  std::string name, label;
  Json place;
  Json on_click = Json::array();  // method_call entries, called in order
  glm::vec4 colour{0.2f, 0.2f, 0.25f, 0.85f};
  bool active = true;
};
int click_button(SceneWriter& w, int parent, const ClickButton& b);

// A camera object looking along its +Z.
int camera(SceneWriter& w, const std::string& name, int parent, const Pose& pose, glm::vec4 clear_colour,
           bool active = true);

}  // namespace levelgen
