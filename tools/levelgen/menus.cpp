/*
 * Builds the menu scenes as scene file text. Each write function starts a SceneWriter, has
 * menu_stage add the camera and the canvas, puts the script components on the canvas object, then
 * adds labels and buttons and returns the dump. A button acts through a method_call that names the
 * canvas id, a component type and a method, so the component has to be on the canvas for its
 * buttons to reach it. menu_scene_files pairs each text with its path.
 */
#include "tools/levelgen/menus.h"

#include "tools/levelgen/parts.h"
#include "tools/levelgen/widgets.h"


namespace levelgen {
namespace {

const glm::vec4 backdrop = rgb(24, 44, 70);
const glm::vec4 button_colour = rgb(40, 90, 150);

// Levels A to O are build indices 2 to 16 and P to Z 18 to 28; 17 is kept for the kit showcase.
std::string title_of(int build_index) {
  if (build_index == 17) return "Kit showcase";
  // The index must be 2 to 28: 5 gives 'D' and 20 gives 'R', while 1 would give '@' and 29 '['.
  const char letter = static_cast<char>(build_index <= 16 ? 'A' + build_index - 2 : 'P' + build_index - 18);
  return std::string("Level ") + letter;
}

// A camera for the overlay and the canvas every menu draws on.
int menu_stage(SceneWriter& w, const std::string& canvas_name) {
  camera(w, "MenuCamera", 0, {}, backdrop);
  return canvas(w, canvas_name);
}

}  // namespace

std::string write_main_menu() {
  SceneWriter w;
  const int ui = menu_stage(w, "UI_MainMenu");
  w.component(ui, "menubuttons");
  w.component(ui, "freeroam");
  w.component(ui, "Privacypolicybus");
  text_label(w, ui, "Title", "Bus Game", screen_place({0.5f, 0.2f}, {0, 0}, {800, 100}), 64);

  // The three main buttons share one column; y is the offset from the middle, and steps of 90
  // leave a gap of 20 between buttons 70 high.
  const auto big = [&](const std::string& name, const std::string& label, float y, const std::string& component,
                       const std::string& method) {
    click_button(w, ui, {name, label, screen_place({0.5f, 0.5f}, {0, y}, {320, 70}),
                         Json::array({method_call(ui, component, method)}), button_colour});
  };
  big("PlayButton", "Play", -40, "menubuttons", "levels");
  big("FreeRoamButton", "Free drive", 50, "freeroam", "GameOver");
  big("QuitButton", "Quit", 140, "menubuttons", "getout");

  struct Link {
    const char *name, *label, *method;
  };
  const Link links[4] = {{"PrivacyButton", "Privacy policy", "privacypolicy"},
                         {"MoreGamesButton", "More games", "Games"},
                         {"OtherGameButton", "Our other game", "Quillorun"},
                         {"ChannelButton", "Our channel", "Youtubee"}};
  // i - 1.5 centres the four buttons: offsets -345, -115, 115 and 345, so buttons 210 wide stand
  // 20 apart.
  for (int i = 0; i < 4; ++i)
    click_button(w, ui, {links[i].name, links[i].label, screen_place({0.5f, 1}, {(i - 1.5f) * 230, -60}, {210, 50}),
                         Json::array({method_call(ui, "Privacypolicybus", links[i].method)}), rgb(60, 60, 70)});
  return w.dump();
}

std::string write_level_selection() {
  SceneWriter w;
  const int ui = menu_stage(w, "UI_LevelSelection");
  text_label(w, ui, "Title", "Choose a level", screen_place({0.5f, 0.1f}, {0, 0}, {800, 80}), 48);
  // Seven columns, four rows; every level is open.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const int i = letter - 'A';
    const std::string level = std::string("Level") + letter;
    // Each level has its own component type, LevelA to LevelZ, so the button's call picks the
    // level by type and needs no argument.
    w.component(ui, level);
    // The integer division i / 7 gives the row and the remainder the column, with column 3 in the
    // middle. H (7) lands at (-450, -40) and Z (25) at (150, 180).
    const glm::vec2 offset{(i % 7 - 3) * 150.0f, (i / 7) * 110.0f - 150.0f};
    click_button(w, ui, {level + "Button", std::string(1, letter), screen_place({0.5f, 0.5f}, offset, {130, 90}),
                         Json::array({method_call(ui, level, "Levelload")}), button_colour});
  }
  w.component(ui, "menubuttons");
  click_button(w, ui, {"BackButton", "Back", screen_place({0, 1}, {120, -60}, {180, 60}),
                       Json::array({method_call(ui, "menubuttons", "menuload")}), rgb(60, 60, 70)});
  return w.dump();
}

std::string write_placeholder(int build_index) {
  SceneWriter w;
  const int ui = menu_stage(w, "UI_Placeholder");
  w.component(ui, "menubuttons");
  text_label(w, ui, "Title", title_of(build_index), screen_place({0.5f, 0.35f}, {0, 0}, {800, 100}), 64);
  text_label(w, ui, "Note", "Build index " + std::to_string(build_index) + ": not built yet",
             screen_place({0.5f, 0.5f}, {0, 0}, {800, 60}), 28);
  click_button(w, ui, {"MenuButton", "Main menu", screen_place({0.5f, 0.7f}, {0, 0}, {320, 70}),
                       Json::array({method_call(ui, "menubuttons", "menuload")}), button_colour});
  return w.dump();
}

std::string placeholder_path(int build_index) {
  return "scenes/placeholder_" + std::string(build_index < 10 ? "0" : "") + std::to_string(build_index) + ".json";
}

std::vector<SceneFile> menu_scene_files(const std::set<int>& built) {
  std::vector<SceneFile> files{{"scenes/main_menu.json", write_main_menu()},
                               {"scenes/level_selection.json", write_level_selection()}};
  // Index 2 is passed over even when `built` lacks it. With the set levelgen's main builds, 2 to
  // 16 and 18 to 28, only 17 gets a placeholder.
  for (int index = 3; index <= 28; ++index)
    if (!built.contains(index)) files.push_back({placeholder_path(index), write_placeholder(index)});
  return files;
}

}  // namespace levelgen
