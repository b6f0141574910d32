/*
 * Writes scene text: a whole driving level from a LevelDescription, or just the bus with its cabin
 * as a template. The helpers share one SceneWriter, adding objects to it and passing on the
 * integer ids by which later parts refer to earlier ones. The order in write_level follows from
 * that: the bus comes before the cabin, cameras and buttons wired to it, the canvases before the
 * outcome and selection components that take their ids, and the junctions before the traffic.
 * Route points are (x, z) pairs, lifted to 3D as things are placed. A seeded generator varies the
 * buildings.
 */
#include "tools/levelgen/level.h"

#include "tools/levelgen/bus.h"
#include "tools/levelgen/cabin.h"
#include "tools/levelgen/cameras.h"
#include "tools/levelgen/level_features.h"
#include "tools/levelgen/node_pass.h"
#include "tools/levelgen/selection.h"
#include "tools/levelgen/traffic_spawner.h"
#include "tools/levelgen/parts.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>

namespace levelgen {
namespace {

constexpr float rad2deg = 57.29578f;

// A tiny generator of our own: std distributions differ between library versions, and the
// level files must come out the same everywhere.
class Dice {
 public:
  // The product may wrap, as unsigned arithmetic does, so any seed will do; the + 1 gives seed 0
  // the state 1.
  explicit Dice(unsigned seed) : state_(seed * 2654435761u + 1u) {}
  float next() {  // [0, 1)
    // Each draw moves the state on, so a value depends on how many draws came before it. An extra
    // draw anywhere changes all the buildings after it.
    state_ = state_ * 1664525u + 1013904223u;
    // The shift keeps the top 24 bits, which a float holds exactly. The largest result is 16777215
    // / 16777216, still below 1.
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }
  float range(float a, float b) { return a + (b - a) * next(); }

 private:
  std::uint32_t state_;
};

glm::vec3 at(glm::vec2 p, float y = 0.0f) { return {p.x, y, p.y}; }
// Heading of a direction in the XZ plane: 0 along +Z, positive toward +X.
float heading(glm::vec2 d) { return std::atan2(d.x, d.y) * rad2deg; }
// Facing +Z, (0, 1), this gives (1, 0), which is +X. The length of d does not matter, but it must
// not be zero, since normalising divides by it.
glm::vec2 right_of(glm::vec2 d) { return glm::normalize(glm::vec2(d.y, -d.x)); }

// Ids of the canvases and panels made by add_ui, kept so that write_level can hand them to the
// outcome components, the selection phase and the outcome buttons.
struct Ui {
  int driving = 0, panels = 0, success = 0, fail = 0;
};

Json rect(glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  return {{"anchor", Json::array({anchor.x, anchor.y})},
          {"offset", Json::array({offset.x, offset.y})},
          {"size", Json::array({size.x, size.y})}};
}

Json binding(int target, const std::string& component, const std::string& method) {
  return {{"target", SceneWriter::ref(target, component)}, {"method", method}};
}

// What button() needs to make one button. press and release hold entries made by binding();
// axis_value counts only when axis is set.
struct ButtonDesign {
  std::string name, label;
  Json place;
  Json press = Json::array(), release = Json::array();
  std::string axis = {};
  float axis_value = 0.0f;
  bool active = true;
};

int button(SceneWriter& w, int parent, const ButtonDesign& b) {
  const int id = w.object(b.name, parent, {}, b.active);
  Json fields{{"rect", b.place}, {"label", b.label}};
  // Empty parts are left out of the fields altogether rather than written as empty lists or names.
  if (!b.press.empty()) fields["on_press"] = b.press;
  if (!b.release.empty()) fields["on_release"] = b.release;
  if (!b.axis.empty()) {
    fields["axis"] = b.axis;
    fields["axis_value"] = b.axis_value;
  }
  w.component(id, "Button", fields);
  return id;
}

// Binds a button to a component on its own object.
void bind(SceneWriter& w, int id, const std::string& component, const std::string& press, const std::string& release) {
  // A button's id exists only once button() has returned, so calls to its own object cannot be
  // part of its ButtonDesign and are added here. The Button component must already be there, and
  // an earlier on_press is replaced.
  Json& b = w.fields(id, "Button");
  b["on_press"] = Json::array({binding(id, component, press)});
  if (!release.empty()) b["on_release"] = Json::array({binding(id, component, release)});
}

int image(SceneWriter& w, int parent, const std::string& name, Json place, glm::vec4 color, bool active) {
  const int id = w.object(name, parent, {}, active);
  w.component(id, "Image", {{"rect", std::move(place)}, {"color", SceneWriter::vec(color)}});
  return id;
}

void add_scenery(SceneWriter& w, const LevelDescription& level) {
  const int ground = w.object("Ground");
  add_ground_plane(w, ground, 1000);
  // The box is 0.02 m thick and centred at -0.011, so its top lies 1 mm below zero, under the road
  // and clear of it.
  visual(w, ground, "Grass", "box", {2000, 0.02f, 2000}, {rgb(92, 140, 70)}, {{0, -0.011f, 0}});

  const int roads = w.object("Road");
  Dice dice(level.seed);
  const int buildings = w.object("Buildings");
  // Written as i + 1 < size so that an empty route gives no segments; size() - 1 would wrap round
  // to a huge number.
  for (std::size_t i = 0; i + 1 < level.route.size(); ++i) {
    const glm::vec2 a = level.route[i], b = level.route[i + 1], d = b - a;
    const float length = glm::length(d);
    const float yaw = heading(d);
    // Overlap segments a little so bends have no gaps.
    visual(w, roads, "Segment" + std::to_string(i), "box", {level.road_width, 0.02f, length + level.road_width * 0.6f},
           {rgb(60, 60, 64)}, {at((a + b) * 0.5f, 0.01f), {0, yaw, 0}});
    // Centred at 0.025, the line's top is at 0.035 m against 0.02 m for the road, so the two
    // surfaces do not coincide and flicker.
    visual(w, roads, "Centreline" + std::to_string(i), "box", {0.15f, 0.02f, length}, {rgb(235, 235, 225)},
           {at((a + b) * 0.5f, 0.025f), {0, yaw, 0}});
    // Buildings stand back from both kerbs, leaving the corners of bends free.
    const glm::vec2 side = right_of(d);
    // Rows keep 12 m from both ends of the segment, so one of 24 m or less gets none, as do the
    // short pieces of a rounded bend. On 50 m the first row is at 12, the second between 28 and
    // 36, and a third would be past the limit of 38.
    for (float s = 12.0f; s < length - 12.0f; s += dice.range(16.0f, 24.0f)) {
      for (int k = -1; k <= 1; k += 2) {
        // Braces fix the order of the three draws as width, height, depth.
        const glm::vec3 size{dice.range(8, 12), dice.range(6, 22), dice.range(9, 14)};
        // k is -1 for the left side and 1 for the right. With a 9 m road and a 10 m wide building
        // the centre is 4.5 + 6 + 5 = 15.5 m from the centre line, so the near wall stands 6 m
        // from the road's edge whatever the width.
        const glm::vec2 p = a + d * (s / length) + side * (k * (level.road_width / 2 + 6.0f + size.x / 2));
        const glm::vec4 colour = rgb(150 + int(dice.range(0, 80)), 140 + int(dice.range(0, 70)), 130 + int(dice.range(0, 60)));
        // The refusal comes after all the draws, so a building left out does not change the size
        // or colour of those that follow.
        if (!building_allowed(level, p, size, yaw)) continue;
        solid_box(w, buildings, "Building", {at(p, size.y / 2), {0, yaw, 0}}, size, {colour});
      }
    }
  }
}

void add_traffic_and_goal(SceneWriter& w, const LevelDescription& level) {
  const auto& r = level.route;
  for (const ParkedCar& car : parked_cars(level)) {
    const glm::vec2 a = r[car.segment], b = r[car.segment + 1], d = b - a;
    // along is a fraction, so d keeps its full length here. Subtracting the right-hand direction
    // puts the car on the left: with a 9 m road and an offset of -1.2 its centre is 3.3 m left of
    // the centre line. It faces against the bus's direction.
    const glm::vec2 p = a + d * car.along - right_of(d) * (level.road_width / 2 + car.kerb_offset);
    const int id = solid_box(w, 0, "ParkedCar", {at(p, 0.8f), {0, heading(-d), 0}}, {1.9f, 1.5f, 4.4f},
                             {rgb(200, 200, 40)});
    w.set_tag(id, "AIVehicle");
  }
  // Barriers behind the start and past the goal; they only play the crash sound.
  const glm::vec2 start_dir = glm::normalize(r[1] - r[0]);
  // Needs a route of at least two points, with the last two apart.
  const glm::vec2 end_dir = glm::normalize(r.back() - r[r.size() - 2]);
  const struct {
    glm::vec2 p, d;
  } ends[2] = {{r.front() - start_dir * 10.0f, start_dir}, {r.back() + end_dir * 12.0f, end_dir}};
  for (const auto& e : ends) {
    const int id = solid_box(w, 0, "Barrier", {at(e.p, 0.6f), {0, heading(e.d), 0}}, {level.road_width, 1.2f, 0.6f},
                             {rgb(230, 80, 30)});
    w.set_tag(id, "Finish");
  }
  // The mission zone: the last 14 m of the bus's lane.
  const glm::vec2 lane = right_of(end_dir) * lane_offset(level.road_width);
  // The zone is centred 8 m before the route's end and is 14 m long, so it runs from 15 m to 1 m
  // before the end, well short of the barrier 12 m beyond.
  const glm::vec2 goal = r.back() - end_dir * 8.0f + lane;
  const int zone = w.object("MissionZone", 0, {at(goal, 2.0f), {0, heading(end_dir), 0}});
  w.set_tag(zone, "Missionsuccess");
  add_box_collider(w, zone, {6, 4, 14}, {}, true);
  const int marker = w.object("GoalMarker", 0, {at(goal, 7.0f)});
  const int arrow = visual(w, marker, "Arrow", "box", {1.2f, 1.2f, 1.2f}, {rgb(40, 220, 90), {0.1f, 0.9f, 0.3f, 1}});
  w.component(marker, "BlinkingObjects", {{"blinking", SceneWriter::ref(arrow)}});

  // The bus keeps to its lane as traffic does, bends rounded.
  const std::vector<glm::vec2> line = traffic_centre_line(level);
  const int path = w.object("BusRoute");
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The last point has no successor and takes the direction of the piece before it, so the line
    // needs at least two points.
    glm::vec2 d = i + 1 < line.size() ? line[i + 1] - line[i] : line[i] - line[i - 1];
    glm::vec2 side = right_of(d);
    // At an inner point the two right-hand directions are averaged. Between north, (1, 0), and
    // east, (0, -1), this gives about (0.71, -0.71), so the offset points along the middle of the
    // bend.
    if (i > 0 && i + 1 < line.size()) side = glm::normalize(right_of(line[i] - line[i - 1]) + right_of(line[i + 1] - line[i]));
    w.object("P" + std::to_string(i), path, {at(line[i] + side * lane_offset(level.road_width))});
  }
}

// The objects to be switched are made before the key and gear buttons, whose components refer to
// them by id. The starting state is set by the active flags: keyoff shows, both pedal groups are
// hidden and the D picture is lit.
Ui add_ui(SceneWriter& w, const BusParts& bus, const BusCabin& cabin, const CameraRigs& rigs) {
  Ui ui;
  ui.driving = w.object("UI_Driving");
  w.component(ui.driving, "Canvas");
  const int d = ui.driving;

  // The pictures the key and gear buttons switch.
  const int frontgare = image(w, d, "frontgare", rect({1, 0.5f}, {-160, -60}, {40, 40}), rgb(40, 220, 90), false);
  const int backgare = image(w, d, "backgare", rect({1, 0.5f}, {-160, 50}, {40, 40}), rgb(230, 60, 40), false);
  // Takes the same rectangle as the two pedals and is visible from the start, while their groups
  // are hidden.
  const int dumyrace = image(w, d, "dumyrace", rect({1, 1}, {-90, -120}, {120, 180}), rgb(90, 90, 90), true);
  const int dumygarebox = image(w, d, "dumygarebox", rect({1, 0.5f}, {-70, 0}, {100, 220}), rgb(90, 90, 90), true);
  const int keyon = image(w, d, "keyon", rect({0.5f, 1}, {0, -110}, {60, 30}), rgb(40, 220, 90), false);
  const int keyoff = image(w, d, "keyoff", rect({0.5f, 1}, {0, -110}, {60, 30}), rgb(230, 60, 40), true);
  const int d_engaged = image(w, d, "Drivefenablebutton", rect({1, 0.5f}, {-20, -60}, {16, 16}), rgb(40, 220, 90), true);
  const int r_engaged = image(w, d, "Driverenablebutton", rect({1, 0.5f}, {-20, 50}, {16, 16}), rgb(230, 60, 40), false);

  // The gear groups hold the only pedals that feed "Vertical": no key, no drive.
  const int forward = w.object("forward", d, {}, false);
  const int backword = w.object("backword", d, {}, false);
  const int accelerator =
      button(w, forward, {"AcceleratorPedal", "GO", rect({1, 1}, {-90, -120}, {120, 180}), {}, {}, "Vertical", 1.0f});
  const int reverse =
      button(w, backword, {"ReversePedal", "REV", rect({1, 1}, {-90, -120}, {120, 180}), {}, {}, "Vertical", -1.0f});
  add_pedal_sounds(w, bus, accelerator, reverse);
  add_cabin_buttons(w, d, bus, cabin);
  add_camera_buttons(w, d, rigs);
  button(w, d, {"SteerLeft", "<", rect({0, 1}, {90, -110}, {140, 140}), {}, {}, "Horizontal", -1.0f});
  button(w, d, {"SteerRight", ">", rect({0, 1}, {250, -110}, {140, 140}), {}, {}, "Horizontal", 1.0f});
  button(w, d, {"BrakePedal", "BRAKE", rect({1, 1}, {-240, -100}, {130, 130}),
                {binding(bus.root, "Brakecode", "Pressed")}, {binding(bus.root, "Brakecode", "NotPressed")}});

  // Both key components get these same eight references, and each then adds the engine sound to
  // its own copy.
  const Json switched{{"forward", SceneWriter::ref(forward)},     {"backword", SceneWriter::ref(backword)},
                      {"frontgare", SceneWriter::ref(frontgare)}, {"backgare", SceneWriter::ref(backgare)},
                      {"dumyrace", SceneWriter::ref(dumyrace)},   {"dumygarebox", SceneWriter::ref(dumygarebox)},
                      {"keyon", SceneWriter::ref(keyon)},         {"keyoff", SceneWriter::ref(keyoff)}};
  const int key_on = button(w, d, {"KeyOnButton", "KEY ON", rect({0.5f, 1}, {-90, -50}, {150, 60})});
  Json on = switched;
  on["busnormalsound"] = SceneWriter::ref(bus.engine_sound);
  w.component(key_on, "buson", on);
  bind(w, key_on, "buson", "Pressed", "NotPressed");
  const int key_off = button(w, d, {"KeyOffButton", "KEY OFF", rect({0.5f, 1}, {90, -50}, {150, 60})});
  Json off = switched;
  // Spelled busnotmalsound here but busnormalsound for buson, so the sound cannot be part of the
  // shared set.
  off["busnotmalsound"] = SceneWriter::ref(bus.engine_sound);
  w.component(key_off, "busoff", off);
  // The empty release name makes bind leave on_release unset.
  bind(w, key_off, "busoff", "Pressed", "");

  const Json gears{{"forward", SceneWriter::ref(forward)},
                   {"backword", SceneWriter::ref(backword)},
                   {"Drivefenablebutton", SceneWriter::ref(d_engaged)},
                   {"Driverenablebutton", SceneWriter::ref(r_engaged)}};
  const int gear_d = button(w, d, {"GearDButton", "D", rect({1, 0.5f}, {-70, -60}, {90, 90})});
  // The reference leads to the new component's fields, so wire_lamps can add to them after the
  // gear references are in.
  Json& d_fields = w.component(gear_d, "cambuttonchangeforward", gears);
  wire_lamps(d_fields, bus);
  bind(w, gear_d, "cambuttonchangeforward", "Pressed", "notpressed");
  const int gear_r = button(w, d, {"GearRButton", "R", rect({1, 0.5f}, {-70, 50}, {90, 90})});
  Json& r_fields = w.component(gear_r, "cambuttonchange", gears);
  wire_lamps(r_fields, bus);
  bind(w, gear_r, "cambuttonchange", "Pressed", "notpressed");

  // The panels have a canvas of their own instead of hanging under UI_Driving, so that hiding the
  // driving controls does not hide the result. Both start inactive.
  ui.panels = w.object("UI_Panels");
  w.component(ui.panels, "Canvas", {{"sort_order", 1}});
  ui.success = w.object("SuccessPanel", ui.panels, {}, false);
  w.component(ui.success, "Image", {{"rect", rect({0.5f, 0.5f}, {0, 0}, {640, 360})}, {"color", SceneWriter::vec(rgb(20, 110, 50))}});
  w.component(ui.success, "TextLabel", {{"rect", rect({0.5f, 0.5f}, {0, -60}, {600, 80})}, {"text", "Mission complete"}, {"font_size", 48}});
  ui.fail = w.object("FailPanel", ui.panels, {}, false);
  w.component(ui.fail, "Image", {{"rect", rect({0.5f, 0.5f}, {0, 0}, {640, 360})}, {"color", SceneWriter::vec(rgb(130, 25, 25))}});
  w.component(ui.fail, "TextLabel", {{"rect", rect({0.5f, 0.5f}, {0, -60}, {600, 80})}, {"text", "You hit a car"}, {"font_size", 48}});
  return ui;
}

}  // namespace

// With no canvases here, the outcome components get default ids in place of panels, and the bus
// stands at the default pose.
std::string write_bus_template() {
  SceneWriter w;
  const BusParts bus = add_bus(w, {});
  add_bus_cabin(w, bus);
  add_outcome_components(w, bus, {});
  return w.dump();
}

std::string write_level(const LevelDescription& level) {
  SceneWriter w;
  add_scenery(w, level);
  add_traffic_and_goal(w, level);
  // The bus starts beside the first route point, in the right-hand lane, facing along the first
  // segment. The route must have two distinct points for this.
  const glm::vec2 d = glm::normalize(level.route[1] - level.route[0]);
  const Pose start{at(level.route[0] + right_of(d) * lane_offset(level.road_width)), {0, heading(d), 0}};
  const BusParts bus = add_bus(w, start);
  const BusCabin cabin = add_bus_cabin(w, bus);
  const CameraRigs rigs = add_camera_rigs(w, bus, start);
  const Ui ui = add_ui(w, bus, cabin, rigs);
  add_outcome_components(w, bus, {ui.success, ui.fail, ui.driving});
  add_selection_phase(w, bus, {ui.driving, rigs.main_rig});
  add_outcome_buttons(w, {ui.panels, ui.success, ui.fail}, level.name[0]);
  const std::vector<BuiltJunction> junctions = add_level_features(w, level);
  add_level_traffic(w, level, junctions);
  // Runs last, straight before the dump; objects added after it would miss the passes.
  apply_node_passes(w);
  return w.dump();
}

}  // namespace levelgen
