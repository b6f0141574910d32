#pragma once
// The menu scenes: the main menu (build index 0), the level selection (1) and placeholders for
// the build indices whose scenes are not built yet, each showing its name and a way back.
#include <set>
#include <string>
#include <vector>

namespace levelgen {

struct SceneFile {
  std::string path;  // under the content folder
  std::string text;
};

std::string write_main_menu();
std::string write_level_selection();
std::string write_placeholder(int build_index);

// The main menu, the level selection and a placeholder for every index from 3 to 28 not in `built`.
std::vector<SceneFile> menu_scene_files(const std::set<int>& built);

// "scenes/placeholder_05.json" for index 5.
std::string placeholder_path(int build_index);

}  // namespace levelgen
