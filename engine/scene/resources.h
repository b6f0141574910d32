#pragma once
// Templates by resource path ("Path/node"), through build.json. A template loads once as resource
// objects, which are never live and get no callbacks; every later load returns the same shared,
// writable objects, and they survive scene loads.
#include "engine/core/ref.h"
#include "engine/core/service.h"
#include "engine/scene/build_settings.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;

class Resources : public Service {
 public:
  explicit Resources(World& world) : Service(world) {}

  // The content folder: resource files and the template paths of scene files are under it.
  void set_content_dir(std::string dir);
  const std::string& content_dir() const { return content_dir_; }

  // The template's root, or null (with one warning) when the path is unknown or the file bad.
  SceneObject* load_template(std::string_view resource_path);

 private:
  const BuildSettings& settings();

  std::string content_dir_;
  std::optional<BuildSettings> settings_;  // read on first use
  std::map<std::string, Ref<SceneObject>, std::less<>> templates_;  // empty for paths that failed
};

}  // namespace engine
