/*
 * Builds the player's bus into a scene: a root object with wheels, three nested body models,
 * sounds, physics and driving components. The object ids created on the way are kept in BusParts,
 * and later steps turn them into references, so wheels and lamps have to exist before the
 * components that point at them. Body sizes come from a per-model table and colours from a
 * per-livery table, both indexed in step with the name arrays in the header. Outcome components go
 * on in a second call, which needs the root id from the first.
 */
#include "tools/levelgen/bus.h"

#include "tools/levelgen/parts.h"

#include <string>

namespace levelgen {
namespace {

// Row l belongs to the name bus_liveries[l], so reordering one array means reordering the other.
struct Livery {
  glm::vec4 body, stripe;
};
// kallada red and white, ssr blue and yellow, VLR green and white, oroange orange and black,
// MorningMoon purple and silver.
const Livery liveries[5] = {{rgb(196, 30, 38), rgb(245, 245, 240)},
                            {rgb(24, 70, 160), rgb(250, 205, 30)},
                            {rgb(20, 140, 70), rgb(240, 240, 240)},
                            {rgb(240, 120, 20), rgb(25, 25, 25)},
                            {rgb(90, 50, 140), rgb(200, 200, 210)}};

struct ModelShape {
  float length, height;   // of the painted body
  int window_bands;       // one band, or two for the tall coach
  float roof_pod_height;  // a raised roof unit, 0 for none
};
// Rows follow bus_models: vallvo, Benzz (with the roof pod), Scanaya (two window bands).
const ModelShape shapes[3] = {{11.8f, 2.7f, 1, 0.0f}, {12.0f, 2.8f, 1, 0.35f}, {12.3f, 3.3f, 2, 0.0f}};

constexpr float body_bottom = 0.75f;
const glm::vec4 glass = rgb(30, 40, 55);

// Hangs on the model rather than on a livery, so one set of glass serves all five paint schemes.
void add_model_shell(SceneWriter& w, int model, const ModelShape& s) {
  for (int band = 0; band < s.window_bands; ++band) {
    // Bands are measured down from the roof: for Scanaya 0.75 + 3.3 - 0.55 puts the upper centre
    // at 3.5 and the lower at 2.3.
    const float y = body_bottom + s.height - 0.55f - band * 1.2f;
    // At 2.52 wide the glass stands 0.01 proud of the 2.5 body on each side; flush or narrower,
    // the paint would hide it.
    visual(w, model, "Windows" + std::to_string(band), "box", {2.52f, 0.75f, s.length - 1.4f}, {glass},
           {{0, y, 0.2f}});
  }
  visual(w, model, "Windscreen", "box", {2.3f, 1.2f, 0.06f}, {glass},
         {{0, body_bottom + s.height - 1.0f, s.length / 2 + 0.02f}});
  // Adding half the pod's height rests its underside on the roof.
  if (s.roof_pod_height > 0)
    visual(w, model, "RoofPod", "box", {2.0f, s.roof_pod_height, 6.0f}, {rgb(210, 210, 215)},
           {{0, body_bottom + s.height + s.roof_pod_height / 2, -1.5f}});
}

// Creates one paint scheme with its unlit and glowing lamp pair, stores both lamp ids in lamps and
// returns the livery's id. Only livery 0 starts active.
int add_livery(SceneWriter& w, int model, int m, int l, std::array<int, 30>& lamps) {
  const ModelShape& s = shapes[m];
  const int livery = w.object(bus_liveries[l], model, {}, l == 0);
  visual(w, livery, "Body", "box", {2.5f, s.height, s.length}, {liveries[l].body},
         {{0, body_bottom + s.height / 2, 0}});
  visual(w, livery, "Stripe", "box", {2.54f, 0.35f, s.length - 0.2f}, {liveries[l].stripe},
         {{0, body_bottom + 0.6f, 0}});
  const std::string name = std::string(bus_models[m]) + bus_liveries[l];
  // Half the lamp's 0.06 depth, so its inner face meets the back of the body: for length 11.8 the
  // centre is at -5.93.
  const float back = -s.length / 2 - 0.03f;
  for (int glow = 0; glow < 2; ++glow) {
    // The unlit lamp starts active and the glowing one dormant, so just one of the pair shows.
    const int lamp = w.object(glow ? name + "Glow" : name, livery, {}, !glow);
    const Look look = glow ? Look{rgb(255, 40, 30), {1.0f, 0.12f, 0.08f, 1.0f}} : Look{rgb(90, 15, 15)};
    for (int side = -1; side <= 1; side += 2)
      visual(w, lamp, side < 0 ? "LampLeft" : "LampRight", "box", {0.35f, 0.25f, 0.06f}, look,
             {{side * 0.95f, body_bottom + 0.9f, back}});
    // Ten slots per model, unlit before glowing: model 2, glowing, livery 3 lands in 2 * 10 + 5 +
    // 3 = 28. wire_lamps reads with the same formula, so change both together.
    lamps[static_cast<std::size_t>(m * 10 + glow * 5 + l)] = lamp;
  }
  return livery;
}

// The four dormant sounds are set to play on activation, so switching the object on starts the
// clip; the horn is active from the outset and therefore must not play by itself.
int add_sound(SceneWriter& w, int parent, const std::string& name, const std::string& clip, bool loop,
              bool on_activation, bool active) {
  const int id = w.object(name, parent, {}, active);
  w.component(id, "AudioSource", {{"clip", clip}, {"loop", loop}, {"play_on_awake", on_activation}});
  return id;
}

}  // namespace

// Field keys are spelled like the lamp objects, such as "Benzzssr" and "BenzzssrGlow". Call it
// only once the lamps array is filled, or the references would be built from id 0.
void wire_lamps(Json& fields, const BusParts& bus) {
  for (int m = 0; m < 3; ++m)
    for (int glow = 0; glow < 2; ++glow)
      for (int l = 0; l < 5; ++l) {
        const std::string name = std::string(bus_models[m]) + bus_liveries[l] + (glow ? "Glow" : "");
        fields[name] = SceneWriter::ref(bus.lamps[static_cast<std::size_t>(m * 10 + glow * 5 + l)]);
      }
}

BusParts add_bus(SceneWriter& w, const Pose& pose) {
  BusParts bus;
  bus.root = w.object("PlayerBus", 0, pose);
  w.set_tag(bus.root, "Player");

  // Wheel colliders: front (steered), middle (driven), back (counter-steered), 2.1 m track.
  const char* wheel_names[6] = {"FR", "FL", "MR", "ML", "BR", "BL"};
  const float axle_z[3] = {3.9f, -2.1f, -3.5f};
  Json wheel_fields{{"radius", 0.55}, {"mass", 60},
                    {"suspension_distance", 0.25},
                    {"suspension_spring", {{"spring", 160000}, {"damper", 16000}, {"target_position", 0.5}}},
                    {"forward_friction", {{"extremum_slip", 0.4}, {"extremum_value", 1}, {"asymptote_slip", 0.8},
                                          {"asymptote_value", 0.5}, {"stiffness", 1}}},
                    {"sideways_friction", {{"extremum_slip", 0.2}, {"extremum_value", 1}, {"asymptote_slip", 0.5},
                                           {"asymptote_value", 0.75}, {"stiffness", 1.5}}}};
  for (int i = 0; i < 6; ++i) {
    // Even i is the right side and i / 2 picks the axle: i = 3 is ML, at x = -1.05 and z = -2.1.
    const float x = (i % 2 == 0) ? 1.05f : -1.05f;
    bus.wheel_colliders[static_cast<std::size_t>(i)] =
        w.object(std::string("WC_") + wheel_names[i], bus.root, {{x, 0.7f, axle_z[i / 2]}});
    w.component(bus.wheel_colliders[static_cast<std::size_t>(i)], "WheelCollider", wheel_fields);
  }
  for (int i = 0; i < 6; ++i) {
    const float x = (i % 2 == 0) ? 1.05f : -1.05f;
    // The drawn wheel's centre is one tyre radius (0.55) above the root's origin, so the tyre's
    // lowest point is level with it.
    const int wheel = w.object(std::string("Wheel_") + wheel_names[i], bus.root, {{x, 0.55f, axle_z[i / 2]}});
    // Differs from the collider component "WheelCollider" only by the small c; this one sits on
    // the drawn wheel and refers to its collider.
    w.component(wheel, "Wheelcollider",
                {{"targetwheel", SceneWriter::ref(bus.wheel_colliders[static_cast<std::size_t>(i)], "WheelCollider")}});
    // The quarter turn about z lays the cylinder's axis across the bus. The hub is 0.02 wider than
    // the tyre so that it shows on both faces.
    visual(w, wheel, "Tyre", "cylinder", {1.1f, 0.34f, 1.1f}, {rgb(25, 25, 25)}, {{0, 0, 0}, {0, 0, 90}});
    visual(w, wheel, "Hub", "cylinder", {0.6f, 0.36f, 0.6f}, {rgb(180, 180, 185)}, {{0, 0, 0}, {0, 0, 90}});
  }

  for (int m = 0; m < 3; ++m) {
    bus.models[static_cast<std::size_t>(m)] = w.object(bus_models[m], bus.root, {}, m == 0);
    add_model_shell(w, bus.models[static_cast<std::size_t>(m)], shapes[m]);
    for (int l = 0; l < 5; ++l)
      bus.liveries[static_cast<std::size_t>(m)][static_cast<std::size_t>(l)] =
          add_livery(w, bus.models[static_cast<std::size_t>(m)], m, l, bus.lamps);
  }

  bus.brake_sound = add_sound(w, bus.root, "Snd_Brake", "brake_hiss", false, true, false);
  bus.engine_sound = add_sound(w, bus.root, "Snd_Engine", "engine_idle", true, true, false);
  bus.race_sound = add_sound(w, bus.root, "Snd_Race", "throttle", true, true, false);
  bus.reverse_sound = add_sound(w, bus.root, "Snd_Reverse", "reverse_beeper", true, true, false);
  bus.horn = add_sound(w, bus.root, "Snd_Horn", "horn", true, false, true);

  // Physics and behaviour on the root: all solid colliders and the trigger box sit here, so a
  // contact reads the same from the collider's object and from the body's.
  w.component(bus.root, "RigidBody", {{"mass", 10000}, {"drag", 0.09}, {"angular_drag", 0.5}});
  add_box_collider(w, bus.root, {2.5f, 2.6f, 12.0f}, {0, body_bottom + 1.3f, 0});
  // The trigger reaches 0.1 beyond the solid box at the sides, top and bottom and 0.2 at the ends,
  // so it overlaps an obstacle before the solid box touches.
  add_box_collider(w, bus.root, {2.7f, 2.8f, 12.4f}, {0, body_bottom + 1.3f, 0}, true);
  const auto wheel = [&](int i) { return SceneWriter::ref(bus.wheel_colliders[static_cast<std::size_t>(i)], "WheelCollider"); };
  w.component(bus.root, "Busengine", {{"busspeed", 5200}, {"MR", wheel(2)}, {"ML", wheel(3)}});
  w.component(bus.root, "Drive", {{"steerforce", 30}, {"backsteerforce", -8}, {"FR", wheel(0)}, {"FL", wheel(1)},
                                  {"BR", wheel(4)}, {"BL", wheel(5)}});
  w.component(bus.root, "Centerofmass", {{"com", Json::array({0, 1.0, -0.8})}});
  // Held by reference because the lamp fields and "brack" are added to the stored component
  // afterwards; a copy would lose them.
  Json& brake = w.component(bus.root, "Brakecode",
                            {{"fr", wheel(0)}, {"fl", wheel(1)}, {"mr", wheel(2)}, {"ml", wheel(3)}, {"br", wheel(4)},
                             {"bl", wheel(5)}, {"brekesound", SceneWriter::ref(bus.brake_sound)}});
  wire_lamps(brake, bus);
  brake["brack"] = 6000;
  return bus;
}

void add_outcome_components(SceneWriter& w, const BusParts& bus, const BusOutcome& outcome) {
  // Id 0 means no such object and is written as null instead of a reference.
  const auto optional_ref = [](int id) { return id ? SceneWriter::ref(id) : Json(nullptr); };
  w.component(bus.root, "Ontrigerstayy",
              {{"missioncomplete", optional_ref(outcome.success_panel)}, {"Driving", optional_ref(outcome.driving_canvas)}});
  w.component(bus.root, "twosceneload",
              {{"gamefail", optional_ref(outcome.fail_panel)}, {"Driving", optional_ref(outcome.driving_canvas)}});
  w.component(bus.root, "AudioSource", {{"clip", "crash"}, {"play_on_awake", false}});
  w.component(bus.root, "soundwithtagcrash");
}

}  // namespace levelgen
