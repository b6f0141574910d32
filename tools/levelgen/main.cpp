// levelgen: writes the bus template and the level scenes into content/, or checks that the
// committed files are what the descriptions give (--check). --node-pass applies the waypoint
// network's editor passes to a scene file in place.
#include "tools/levelgen/level.h"
#include "tools/levelgen/menus.h"
#include "tools/levelgen/node_pass.h"
#include "tools/levelgen/traffic_scene.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Output {
  std::string path;  // under the content folder
  std::string text;
};

std::vector<Output> everything() {
  using levelgen::LevelDescription;
  LevelDescription a;
  a.name = "A";
  a.route = {{0, 0}, {0, 140}, {30, 200}, {90, 230}, {200, 240}};
  a.parked = {{0, 0.6f}, {2, 0.5f}, {3, 0.7f}};
  a.seed = 1;
  std::vector<Output> out{{"templates/bus.json", levelgen::write_bus_template()},
                          {"scenes/level_a.json", levelgen::write_level(a)},
                          {"scenes/traffic_test.json", levelgen::write_traffic_test_scene()}};
  for (auto& [path, text] : levelgen::menu_scene_files({2})) out.push_back({path, text});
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
  int stale = 0;
  for (const Output& o : everything()) {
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
