/*
 * Builds screen widgets and cameras for a scene, one object with one component each, through the
 * SceneWriter. Each builder creates its object under the given parent, attaches the component's
 * JSON and returns the object's id, so a canvas's id can serve as the parent of labels, panels and
 * buttons. Their places come from screen_place, and a button's calls from method_call.
 */
#include "tools/levelgen/widgets.h"

namespace levelgen {

Json screen_place(glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  return {{"anchor", Json::array({anchor.x, anchor.y})},
          {"offset", Json::array({offset.x, offset.y})},
          {"size", Json::array({size.x, size.y})}};
}

Json method_call(int target, const std::string& component, const std::string& method) {
  return {{"target", SceneWriter::ref(target, component)}, {"method", method}};
}

int canvas(SceneWriter& w, const std::string& name, int parent, int sort_order, bool active) {
  const int id = w.object(name, parent, {}, active);
  // A sort_order of 0 is not written: the component then gets an empty JSON object.
  w.component(id, "Canvas", sort_order ? Json{{"sort_order", sort_order}} : Json::object());
  return id;
}

int text_label(SceneWriter& w, int parent, const std::string& name, const std::string& text, Json place,
               float font_size) {
  const int id = w.object(name, parent);
  w.component(id, "TextLabel", {{"rect", std::move(place)}, {"text", text}, {"font_size", font_size}});
  return id;
}

int panel(SceneWriter& w, int parent, const std::string& name, Json place, glm::vec4 colour, bool active) {
  const int id = w.object(name, parent, {}, active);
  w.component(id, "Image", {{"rect", std::move(place)}, {"color", SceneWriter::vec(colour)}});
  return id;
}

// The place and the calls are copied out of b, so one ClickButton can describe several buttons.
int click_button(SceneWriter& w, int parent, const ClickButton& b) {
  const int id = w.object(b.name, parent, {}, b.active);
  w.component(id, "Button",
              {{"rect", b.place}, {"label", b.label}, {"color", SceneWriter::vec(b.colour)}, {"on_click", b.on_click}});
  return id;
}

int camera(SceneWriter& w, const std::string& name, int parent, const Pose& pose, glm::vec4 clear_colour,
           bool active) {
  const int id = w.object(name, parent, pose, active);
  w.component(id, "Camera", {{"clear_color", SceneWriter::vec(clear_colour)}});
  return id;
}

}  // namespace levelgen
