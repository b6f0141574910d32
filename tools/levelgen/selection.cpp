/*
 * Builds the bus selection stage, its canvas, and the buttons of the outcome panels as scene
 * objects. The preview is created first and its ids are kept by model and livery, so that the
 * selection script can be given references to both the real bus parts and their preview twins.
 * Buttons store a component and method name to call, which means the strings here must match what
 * those components expose. Tables indexed by model or livery share one selection order, and only
 * the real bus's models need remapping.
 */
#include "tools/levelgen/selection.h"

#include "tools/levelgen/parts.h"
#include "tools/levelgen/widgets.h"

#include <array>
#include <string>
#include <vector>

namespace levelgen {
namespace {

// The selection's own order of models and liveries, with the index of each in BusParts.
constexpr const char* models[3] = {"vallvo", "scanaya", "benzz"};
// Selection index 1, scanaya, is found at index 2 in BusParts, and index 2, benzz, at index 1.
constexpr std::size_t bus_model_of[3] = {0, 2, 1};  // BusParts: vallvo, Benzz, Scanaya
// These spellings become parts of object names and script field keys, such as "SSRbenzzdummy", so
// their case matters.
constexpr const char* liveries[5] = {"kallada", "SSR", "VLR", "oronge", "MorningMoon"};
constexpr const char* livery_labels[5] = {"Kallada", "SSR", "VLR", "Oronge", "Morning Moon"};
// Listed in full because they can't be derived from the keys: "oronge" pairs with "Orongepressed".
constexpr const char* livery_methods[5] = {"kalladapressed", "SSRpressed", "VLRpressed", "Orongepressed",
                                           "MorningMoonpressed"};

// The preview keeps the proportions and colours of the real bus (bus.cpp): body length and
// height, window bands, roof pod; body and stripe colour of each livery.
struct PreviewShape {
  float length, height;
  int window_bands;
  float roof_pod_height;
};
const PreviewShape preview_shapes[3] = {{11.8f, 2.7f, 1, 0.0f}, {12.3f, 3.3f, 2, 0.0f}, {12.0f, 2.8f, 1, 0.35f}};
// Also used to colour the livery buttons, so each button matches the body it selects.
const glm::vec4 livery_body[5] = {rgb(196, 30, 38), rgb(24, 70, 160), rgb(20, 140, 70), rgb(240, 120, 20),
                                  rgb(90, 50, 140)};
const glm::vec4 livery_stripe[5] = {rgb(245, 245, 240), rgb(250, 205, 30), rgb(240, 240, 240), rgb(25, 25, 25),
                                    rgb(200, 200, 210)};
// Underside of the body above the preview root. The first model's body is thus centred at 0.75 +
// 2.7 / 2 = 2.1.
constexpr float body_bottom = 0.75f;

struct Preview {
  int root = 0;
  std::array<int, 3> models{};
  std::array<std::array<int, 5>, 3> liveries{};  // [model][livery], selection order
};

Preview add_preview_bus(SceneWriter& w, int parent) {
  Preview p;
  // Raised by 0.3 to stand on top of the turntable's disc, which is 0.3 high and centred at 0.15.
  p.root = w.object("PreviewBus", parent, {{0, 0.3f, 0}});
  const glm::vec4 glass = rgb(30, 40, 55);
  for (int m = 0; m < 3; ++m) {
    const PreviewShape& s = preview_shapes[m];
    // Only model 0, and within each model livery 0, starts active, so a single combination is
    // selected at first.
    const int model = w.object(std::string(models[m]) + "dummy", p.root, {}, m == 0);
    p.models[static_cast<std::size_t>(m)] = model;
    // Bands are stacked downwards 1.2 apart: on the second model they are centred at 3.5 and 2.3.
    // At 2.52 wide they stand 0.01 proud of the 2.5 body on each side, which keeps the faces from
    // coinciding.
    for (int band = 0; band < s.window_bands; ++band)
      visual(w, model, "Windows" + std::to_string(band), "box", {2.52f, 0.75f, s.length - 1.4f}, {glass},
             {{0, body_bottom + s.height - 0.55f - band * 1.2f, 0.2f}});
    visual(w, model, "Windscreen", "box", {2.3f, 1.2f, 0.06f}, {glass},
           {{0, body_bottom + s.height - 1.0f, s.length / 2 + 0.02f}});
    if (s.roof_pod_height > 0)
      visual(w, model, "RoofPod", "box", {2.0f, s.roof_pod_height, 6.0f}, {rgb(210, 210, 215)},
             {{0, body_bottom + s.height + s.roof_pod_height / 2, -1.5f}});
    for (int l = 0; l < 5; ++l) {
      // Body and stripe hang under the livery, while windows, windscreen and roof pod hang under
      // the model and are shared by its five liveries.
      const int livery = w.object(std::string(liveries[l]) + models[m] + "dummy", model, {}, l == 0);
      p.liveries[static_cast<std::size_t>(m)][static_cast<std::size_t>(l)] = livery;
      visual(w, livery, "Body", "box", {2.5f, s.height, s.length}, {livery_body[l]},
             {{0, body_bottom + s.height / 2, 0}});
      visual(w, livery, "Stripe", "box", {2.54f, 0.35f, s.length - 0.2f}, {livery_stripe[l]},
             {{0, body_bottom + 0.6f, 0}});
    }
  }
  // Tyres belong to the root and so serve all three models. i / 2 picks the axle and i % 2 the
  // side; the centre height of 0.55 equals the radius, so they touch the root's ground level.
  const float axle_z[3] = {3.9f, -2.1f, -3.5f};
  for (int i = 0; i < 6; ++i)
    visual(w, p.root, "Tyre", "cylinder", {1.1f, 0.34f, 1.1f}, {rgb(25, 25, 25)},
           {{i % 2 == 0 ? 1.05f : -1.05f, 0.55f, axle_z[i / 2]}, {0, 0, 90}});
  return p;
}

Json selection_references(const BusParts& bus, const Preview& preview) {
  Json fields = Json::object();
  // Real models go through bus_model_of, whereas preview ids are already in selection order.
  for (int m = 0; m < 3; ++m) fields[models[m]] = SceneWriter::ref(bus.models[bus_model_of[m]]);
  for (int m = 0; m < 3; ++m)
    fields[std::string(models[m]) + "dummy"] = SceneWriter::ref(preview.models[static_cast<std::size_t>(m)]);
  // The livery index is passed on unchanged, so BusParts must hold its liveries in the same order
  // as the table above.
  for (int l = 0; l < 5; ++l)
    for (int m = 0; m < 3; ++m)
      fields[std::string(liveries[l]) + models[m]] =
          SceneWriter::ref(bus.liveries[bus_model_of[m]][static_cast<std::size_t>(l)]);
  for (int l = 0; l < 5; ++l)
    for (int m = 0; m < 3; ++m)
      fields[std::string(liveries[l]) + models[m] + "dummy"] =
          SceneWriter::ref(preview.liveries[static_cast<std::size_t>(m)][static_cast<std::size_t>(l)]);
  return fields;
}

struct Call {
  std::string component, method;
};

// Levels A to O have their own pair of Retryad operations; P to Z load through their level
// buttons, and the last one's "next" returns to the level selection.
Call retry_call(char letter) {
  // Level A's methods carry no letter: A gives "Retry", B gives "RetryB", and P gives "Levelload"
  // on "LevelP".
  if (letter == 'A') return {"Retryad", "Retry"};
  if (letter <= 'O') return {"Retryad", std::string("Retry") + letter};
  return {std::string("Level") + letter, "Levelload"};
}

Call next_call(char letter) {
  if (letter == 'A') return {"Retryad", "NextLevel"};
  if (letter <= 'O') return {"Retryad", std::string("NextLevel") + letter};
  // P leads to "LevelQ". Z has to be excluded here, as the letter after it would not name a level.
  if (letter < 'Z') return {std::string("Level") + static_cast<char>(letter + 1), "Levelload"};
  return {"Retryad", "Levels"};
}

}  // namespace

SelectionParts add_selection_phase(SceneWriter& w, const BusParts& bus, const SelectionTargets& targets) {
  SelectionParts parts;
  // The canvas must already exist; the default id of 0 makes SceneWriter throw.
  w.set_active(targets.driving_canvas, false);
  parts.main_camera = targets.main_camera;
  if (parts.main_camera) w.set_active(parts.main_camera, false);
  else parts.main_camera = camera(w, "MainCameraRig", bus.root, {{0, 5.5f, -16}, {12, 0, 0}}, {}, false);

  const int stage = w.object("SelectionStage", 0, targets.stage);
  const int turntable = w.object("Turntable", stage);
  w.component(turntable, "PreviewTurntable", {{"degrees_per_second", 20}});
  visual(w, turntable, "Disc", "cylinder", {16, 0.3f, 16}, {rgb(150, 150, 155)}, {{0, 0.15f, 0}});
  const Preview preview = add_preview_bus(w, turntable);
  parts.preview = preview.root;
  // The camera is a child of the stage and not of the turntable, so it stays still while the bus
  // turns.
  parts.camera = camera(w, "SelectionCamera", stage, {{0, 4.5f, -16}, {8, 0, 0}}, {});

  parts.canvas = canvas(w, "UI_Selection", 0, 2);
  const int ui = parts.canvas;
  // The script sits on the canvas itself because the model and livery buttons below address their
  // calls to that object.
  w.component(ui, "BusSelectionScript", selection_references(bus, preview));
  text_label(w, ui, "Title", "Choose your bus", screen_place({0.5f, 0}, {0, 50}, {700, 70}), 44);
  const char* model_labels[3] = {"Vallvo", "Scanaya", "Benzz"};
  const char* model_methods[3] = {"onvallvopressed", "onscanayapressed", "onbenzzpressed"};
  for (int m = 0; m < 3; ++m)
    click_button(w, ui, {std::string(model_labels[m]) + "Button", model_labels[m],
                         screen_place({0, 0.5f}, {130, (m - 1) * 110.0f}, {200, 80}),
                         Json::array({method_call(ui, "BusSelectionScript", model_methods[m])})});
  for (int l = 0; l < 5; ++l) {
    // A copy is edited because the label keeps its space: "Morning Moon" yields the name
    // "MorningMoonButton".
    std::string name = livery_labels[l];
    std::erase(name, ' ');
    // The offsets run -490, -305, -120, 65 and 250, leaving gaps of 5 between buttons 180 wide.
    // The shift of 120 moves the row away from the start button's corner.
    click_button(w, ui, {name + "Button", livery_labels[l], screen_place({0.5f, 1}, {(l - 2) * 185.0f - 120, -70}, {180, 70}),
                         Json::array({method_call(ui, "BusSelectionScript", livery_methods[l])}), livery_body[l]});
  }
  // Created with no click handler, since the handler must refer to the button's own id, which is
  // known only once this returns. The on_click assignment further down fills it in.
  parts.start_button = click_button(w, ui, {"StartButton", "START", screen_place({1, 1}, {-150, -70}, {220, 90}),
                                            Json::array(), rgb(30, 160, 70)});
  w.component(parts.start_button, "StartButton",
              {{"Maincamera", SceneWriter::ref(parts.main_camera)},
               {"drivecanvas", SceneWriter::ref(targets.driving_canvas)},
               {"selectoncanvas", SceneWriter::ref(ui)},
               {"selectioncamera", SceneWriter::ref(parts.camera)}});
  w.fields(parts.start_button, "Button")["on_click"] =
      Json::array({method_call(parts.start_button, "StartButton", "onstartpressed")});
  return parts;
}

void add_outcome_buttons(SceneWriter& w, const OutcomePanels& panels, char letter) {
  w.component(panels.canvas, "Retryad");
  const Call retry = retry_call(letter), next = next_call(letter);
  // Adds the level components the calls need, Retryad being there already. Levels A to O add none,
  // P adds LevelP and LevelQ, and Z adds only LevelZ.
  for (const Call& c : {retry, next})
    if (c.component != "Retryad") w.component(panels.canvas, c.component);

  const Call home{"Retryad", "Home"}, levels{"Retryad", "Levels"};
  struct Entry {
    const char *name, *label;
    Call call;
  };
  // Every call targets the canvas, where the components were added, and not the panel that holds
  // the button.
  const auto row = [&](int panel, const std::vector<Entry>& entries) {
    // Centres the row for its number of entries: four start at -225 and end at 225, three run
    // -150, 0, 150.
    const float first = -(static_cast<float>(entries.size()) - 1) * 75.0f;
    for (std::size_t i = 0; i < entries.size(); ++i)
      click_button(w, panel, {entries[i].name, entries[i].label,
                              screen_place({0.5f, 0.5f}, {first + static_cast<float>(i) * 150.0f, 100}, {140, 60}),
                              Json::array({method_call(panels.canvas, entries[i].call.component, entries[i].call.method)})});
  };
  row(panels.success, {{"HomeButton", "Home", home},
                       {"LevelsButton", "Levels", levels},
                       {"RetryButton", "Retry", retry},
                       {"NextLevelButton", "Next", next}});
  row(panels.fail, {{"HomeButton", "Home", home}, {"LevelsButton", "Levels", levels}, {"RetryButton", "Retry", retry}});
}

}  // namespace levelgen
