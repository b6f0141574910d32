/*
 * Finds the file of a template through the build settings, loads it as resource objects and caches
 * the root by resource path. The settings are read on first lookup, and again after the content
 * folder is set.
 */
#include "engine/scene/resources.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene_file.h"

#include <filesystem>

namespace engine {

void Resources::set_content_dir(std::string dir) {
  content_dir_ = std::move(dir);
  settings_.reset();
}

const BuildSettings& Resources::settings() {
  if (!settings_) {
    BuildSettings loaded;
    loaded.load(content_dir_);
    settings_ = std::move(loaded);
  }
  return *settings_;
}

SceneObject* Resources::load_template(std::string_view resource_path) {
  if (auto it = templates_.find(resource_path); it != templates_.end()) return it->second.get();
  // The entry exists before loading starts, so a path that fails stays cached as null and is
  // neither retried nor warned about again.
  Ref<SceneObject>& loaded = templates_[std::string(resource_path)];
  std::string problem;
  try {
    if (const std::optional<std::string> file = settings().resource_path(resource_path))
      loaded = Ref<SceneObject>(&load_template_file(world(), (std::filesystem::path(content_dir_) / *file).string()));
    else
      problem = "build.json lists no such resource";
  } catch (const SceneError& e) {
    problem = e.what();
  }
  if (!loaded) log_warning("resource {}: {}", resource_path, problem);
  return loaded.get();
}

}  // namespace engine
