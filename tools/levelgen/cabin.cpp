#include "tools/levelgen/cabin.h"

#include "tools/levelgen/parts.h"
#include "tools/levelgen/widgets.h"

namespace levelgen {
namespace {

// The painted bodies are 2.5 m wide, start 0.75 m above the road and are at least 11.8 m long.
constexpr float side_x = 1.28f;
constexpr float body_bottom = 0.75f;
constexpr float front_z = 5.6f;

const Look amber{rgb(255, 150, 20), {1.0f, 0.55f, 0.05f, 1.0f}};

// A dormant lamp on one side of a model whose glowing child blinks while the lamp is live.
int add_indicator(SceneWriter& w, int model, const std::string& name, float side) {
  const int lamp = w.object(name, model, {}, false);
  const int glow = w.object("Glow", lamp);
  for (float z : {front_z, -front_z})
    visual(w, glow, z > 0 ? "Front" : "Back", "box", {0.06f, 0.2f, 0.35f}, amber,
           {{side * side_x, body_bottom + 0.9f, z}});
  w.component(lamp, "BlinkingObjects", {{"blinking", SceneWriter::ref(glow)}});
  return lamp;
}

Json door_swing(const std::string& state, float from_yaw, float to_yaw) {
  const auto key = [](float time, float yaw) { return Json{{"time", time}, {"euler", SceneWriter::vec({0, yaw, 0})}}; };
  const Json hinge{{"target", "DoorHinge"}, {"rotation", Json::array({key(0, from_yaw), key(1, to_yaw)})}};
  return {{"name", state}, {"tracks", Json::array({hinge})}};
}

// The passenger door at the front of the right side: a leaf hinged at its front edge that swings
// out in a second. Its Vallvoanimations sits beside the animator.
int add_door(SceneWriter& w, int model) {
  const int doors = w.object("Doors", model);
  const int hinge = w.object("DoorHinge", doors, {{side_x, body_bottom, front_z - 0.3f}});
  visual(w, hinge, "DoorLeaf", "box", {0.05f, 2.1f, 1.2f}, {rgb(55, 65, 75)}, {{0, 1.05f, -0.6f}});
  constexpr float open_yaw = -95.0f;  // the leaf's back edge swings out to the right
  w.component(doors, "Animator",
              {{"states", Json::array({door_swing("Dooropen", 0, open_yaw), door_swing("Doorclose", open_yaw, 0)})}});
  w.component(doors, "Vallvoanimations", {{"player", SceneWriter::ref(doors)}});
  return doors;
}

// Appends an array of method calls to one of a button's binding lists.
void add_bindings(SceneWriter& w, int button, const char* event, const Json& calls) {
  Json& list = w.fields(button, "Button")[event];
  for (const Json& call : calls) list.push_back(call);
}

}  // namespace

int canvas_button(SceneWriter& w, int parent, const std::string& name, const std::string& label, Json place,
                  bool active) {
  const int id = w.object(name, parent, {}, active);
  w.component(id, "Button", {{"rect", std::move(place)}, {"label", label}});
  return id;
}

BusCabin add_bus_cabin(SceneWriter& w, const BusParts& bus) {
  BusCabin cabin;
  for (std::size_t m = 0; m < 3; ++m) {
    cabin.left_indicators[m] = add_indicator(w, bus.models[m], "IndicatorLeft", -1.0f);
    cabin.right_indicators[m] = add_indicator(w, bus.models[m], "IndicatorRight", 1.0f);
    cabin.doors[m] = add_door(w, bus.models[m]);
  }
  return cabin;
}

void add_cabin_buttons(SceneWriter& w, int driving_canvas, const BusParts& bus, const BusCabin& cabin) {
  // A row along the top of the screen: left, horn, right, door.
  const auto place = [](float x) { return screen_place({0.5f, 0}, {x, 50}, {120, 60}); };
  const int left = canvas_button(w, driving_canvas, "LeftIndicatorButton", "LEFT", place(-195));
  const int horn = canvas_button(w, driving_canvas, "HornButton", "HORN", place(-65));
  const int right = canvas_button(w, driving_canvas, "RightIndicatorButton", "RIGHT", place(65));
  const Json door_place = screen_place({0.5f, 0}, {210, 50}, {150, 60});
  const int open = canvas_button(w, driving_canvas, "DoorOpenButton", "OPEN DOOR", door_place);
  const int close = canvas_button(w, driving_canvas, "DoorCloseButton", "CLOSE DOOR", door_place, false);

  // The lamps by the field names' models: Vallvo, Scania, Benzzz are vallvo, Scanaya, Benzz.
  const std::size_t vallvo = 0, benzz = 1, scanaya = 2;
  w.component(left, "IndicatorOnOff",
              {{"rightindicatorVallvo", SceneWriter::ref(cabin.right_indicators[vallvo])},
               {"rightindicatorScania", SceneWriter::ref(cabin.right_indicators[scanaya])},
               {"rightindicatorBenzzz", SceneWriter::ref(cabin.right_indicators[benzz])},
               {"leftindicatorVallvo", SceneWriter::ref(cabin.left_indicators[vallvo])},
               {"leftindicatorScania", SceneWriter::ref(cabin.left_indicators[scanaya])},
               {"leftindicatorBenzzz", SceneWriter::ref(cabin.left_indicators[benzz])}});
  // Both indicator buttons share the one component, so the two sides see each other's lamps.
  add_bindings(w, left, "on_press",
               Json::array({method_call(left, "IndicatorOnOff", "pressleftindicator"),
                            method_call(left, "IndicatorOnOff", "Leftonpressed")}));
  add_bindings(w, right, "on_press",
               Json::array({method_call(left, "IndicatorOnOff", "pressrightindicator"),
                            method_call(left, "IndicatorOnOff", "Rightonpressed")}));

  w.component(horn, "BusHorn", {{"Horn", SceneWriter::ref(bus.horn, "AudioSource")}});
  add_bindings(w, horn, "on_press", Json::array({method_call(horn, "BusHorn", "hornpressed")}));
  add_bindings(w, horn, "on_release", Json::array({method_call(horn, "BusHorn", "hornnotpressed")}));

  // The door buttons replace each other; every model's door moves, shown or not.
  w.component(open, "DoorScript", {{"Doorpen", SceneWriter::ref(open)}, {"Doorclose", SceneWriter::ref(close)}});
  Json open_calls = Json::array({method_call(open, "DoorScript", "ondooropen")});
  Json close_calls = Json::array({method_call(open, "DoorScript", "ondoorclose")});
  for (int doors : cabin.doors) {
    open_calls.push_back(method_call(doors, "Vallvoanimations", "Dooropen"));
    close_calls.push_back(method_call(doors, "Vallvoanimations", "Doorclose"));
  }
  add_bindings(w, open, "on_click", open_calls);
  add_bindings(w, close, "on_click", close_calls);
}

void add_pedal_sounds(SceneWriter& w, const BusParts& bus, int accelerator_pedal, int reverse_pedal) {
  w.component(
      accelerator_pedal, "racescript",
      {{"busraceoutsound", SceneWriter::ref(bus.race_sound)}, {"busoutsidesound", SceneWriter::ref(bus.engine_sound)}});
  add_bindings(w, accelerator_pedal, "on_press",
               Json::array({method_call(accelerator_pedal, "racescript", "Pressed")}));
  add_bindings(w, accelerator_pedal, "on_release",
               Json::array({method_call(accelerator_pedal, "racescript", "NotPressed")}));
  w.component(
      reverse_pedal, "busreversesound",
      {{"busnormalsound", SceneWriter::ref(bus.engine_sound)}, {"busreverse", SceneWriter::ref(bus.reverse_sound)}});
  add_bindings(w, reverse_pedal, "on_press", Json::array({method_call(reverse_pedal, "busreversesound", "Pressed")}));
  add_bindings(w, reverse_pedal, "on_release",
               Json::array({method_call(reverse_pedal, "busreversesound", "NotPressed")}));
}

}  // namespace levelgen
