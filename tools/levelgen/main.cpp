// levelgen: writes the bus template and the level scenes into content/ (each level from its
// description in content/levels/, with its map in docs/levels/), or checks that the committed
// files are what the descriptions give (--check). --node-pass applies the waypoint
// network's editor passes to a scene file in place.
#include "tools/levelgen/kit_scenes.h"
#include "tools/levelgen/level.h"
#include "tools/levelgen/level_description.h"
#include "tools/levelgen/level_map.h"
#include "tools/levelgen/menus.h"
#include "tools/levelgen/node_pass.h"
#include "tools/levelgen/traffic_scene.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Output {
  std::string path;  // under the content folder
  std::string text;
};

// Build index of a level: A to O are 2 to 16, P to Z 18 to 28.
int build_index(char letter) { return letter <= 'O' ? 2 + (letter - 'A') : 18 + (letter - 'P'); }

// Throws levelgen::DescriptionError for a bad or missing level description.
std::vector<Output> everything(const std::string& content) {
  std::vector<Output> out{{"templates/bus.json", levelgen::write_bus_template()},
                          {"scenes/traffic_test.json", levelgen::write_traffic_test_scene()},
                          {"scenes/kit_motorcycle.json", levelgen::write_kit_motorcycle_scene()}};
  std::set<int> built;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string lower(1, static_cast<char>(letter - 'A' + 'a'));
    const std::string file = "levels/" + lower + ".json";
    const levelgen::LevelDescription level = levelgen::load_level_description(content + "/" + file);
    if (level.name != std::string(1, letter))
      throw levelgen::DescriptionError(content + "/" + file + ": name: expected " + std::string(1, letter));
    const std::string scene = levelgen::write_level(level);
    out.push_back({"scenes/level_" + lower + ".json", scene});
    // The maps live beside the other documentation, one folder above the content.
    out.push_back({"../docs/levels/level_" + lower + ".svg", levelgen::draw_level_map(level, scene)});
    built.insert(build_index(letter));
  }
  for (auto& [path, text] : levelgen::menu_scene_files(built)) out.push_back({path, text});
  return out;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = "content";
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--check") check = true;
    else if (arg == "--content" && i + 1 < argc) content = argv[++i];
    else if (arg == "--node-pass" && i + 1 < argc) return levelgen::apply_node_passes_to_file(argv[++i]) ? 0 : 1;
    else {
      std::fprintf(stderr, "usage: levelgen [--content DIR] [--check] | levelgen --node-pass SCENE_FILE\n");
      return 2;
    }
  }
  std::vector<Output> outputs;
  try {
    outputs = everything(content);
  } catch (const levelgen::DescriptionError& e) {
    std::fprintf(stderr, "levelgen: %s\n", e.what());
    return 1;
  }
  int stale = 0;
  for (const Output& o : outputs) {
    const std::string path = content + "/" + o.path;
    if (check) {
      if (read(path) != o.text) {
        std::fprintf(stderr, "levelgen: %s differs from its description; run levelgen to regenerate\n", path.c_str());
        ++stale;
      }
      continue;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << o.text;
    if (!out.flush()) {
      std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("levelgen: wrote %s\n", path.c_str());
  }
  return stale ? 1 : 0;
}
