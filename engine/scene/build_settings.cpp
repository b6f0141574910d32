/*
 * Reads build.json into two maps, scene files by build index and template files by resource path,
 * and hooks the world's scene loading to them. load() checks the document while filling local maps
 * and throws SceneError at the first problem. install_scene_loader() catches that, logs it and
 * still installs a loader, which looks the index up on each request and joins the path found to
 * the content folder.
 */
#include "engine/scene/build_settings.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace engine {

void BuildSettings::load(const std::string& content_dir) {
  using nlohmann::json;
  using Pointer = json::json_pointer;
  const std::string path = (std::filesystem::path(content_dir) / "build.json").string();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneError(fmt::format("{}: cannot read the file", path));
  const std::string text(std::istreambuf_iterator<char>(in), {});
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    throw SceneError::malformed(path, e.what());
  }
  // Does not return: it throws with the JSON pointer of the offending value, so the code after
  // each check can rely on it having passed.
  auto fail = [&](const Pointer& at, const std::string& what) {
    throw SceneError::at(path, text, at.to_string(), what);
  };

  if (!root.is_object()) fail(Pointer(), "expected an object with \"scenes\" and \"resources\"");
  std::map<int, std::string> scenes;
  std::map<std::string, std::string, std::less<>> resources;
  for (const auto& [key, files] : root.items()) {
    const Pointer at = Pointer() / key;
    if (key != "scenes" && key != "resources") fail(at, fmt::format("unknown key \"{}\" (keys: scenes, resources)", key));
    if (!files.is_object()) fail(at, "expected an object of file paths under the content folder");
    for (const auto& [name, file] : files.items()) {
      if (!file.is_string()) fail(at / name, fmt::format("expected a file path under the content folder, found {}", file.dump()));
      if (key == "resources") {
        resources.emplace(name, file.get<std::string>());
        continue;
      }
      // from_chars takes no leading space or plus sign and reports overflow; comparing stop with
      // end also refuses a tail, so "12a" fails. "-1" parses but is turned down by the sign check.
      int index = -1;
      const char* end = name.data() + name.size();
      if (auto [stop, error] = std::from_chars(name.data(), end, index); error != std::errc() || stop != end || index < 0)
        fail(at / name, fmt::format("expected a build index 0, 1, ..., found \"{}\"", name));
      // "1" and "01" are different keys with the same index; emplace keeps the one met first.
      scenes.emplace(index, file.get<std::string>());
    }
  }
  // Reached only when the whole file has passed, so a failed load leaves the previous maps as they
  // were.
  scenes_ = std::move(scenes);
  resources_ = std::move(resources);
}

std::optional<std::string> BuildSettings::scene_path(int build_index) const {
  auto it = scenes_.find(build_index);
  return it == scenes_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<std::string> BuildSettings::resource_path(std::string_view resource) const {
  auto it = resources_.find(resource);
  return it == resources_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void install_scene_loader(World& world, std::string content_dir) {
  world.service<Resources>().set_content_dir(content_dir);
  // Shared so that the settings live on inside the loader. If load() throws they stay empty and
  // each request logs a missing index.
  auto settings = std::make_shared<BuildSettings>();
  try {
    settings->load(content_dir);
  } catch (const SceneError& e) {
    log_error("{}", e.what());
  }
  world.set_scene_loader([settings, content_dir = std::move(content_dir)](World& target, int build_index) {
    const std::optional<std::string> file = settings->scene_path(build_index);
    if (!file) {
      log_error("no scene file for build index {}", build_index);
      return;
    }
    try {
      load_scene_file(target, (std::filesystem::path(content_dir) / *file).string());
    } catch (const SceneError& e) {
      log_error("{}", e.what());
    }
  });
}

}  // namespace engine
