#pragma once
// The content's build file, build.json: the scene file of every build index and the template
// of every resource path, e.g.
//   {"scenes": {"0": "scenes/menu.json"}, "resources": {"Path/node": "templates/node.json"}}
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class World;

class BuildSettings {
 public:
  // Reads <content_dir>/build.json; throws SceneError when it cannot be read or is malformed.
  void load(const std::string& content_dir);

  // Files under the content folder; empty when build.json does not list the index or path.
  std::optional<std::string> scene_path(int build_index) const;
  std::optional<std::string> resource_path(std::string_view resource) const;

 private:
  std::map<int, std::string> scenes_;
  std::map<std::string, std::string, std::less<>> resources_;
};

// Makes world.request_load(i) and load_now(i) load the scene file of build index i from the
// content folder, which also becomes the world's Resources folder. An unknown index or a bad
// file logs an error and leaves the scene empty.
void install_scene_loader(World& world, std::string content_dir);

}  // namespace engine
