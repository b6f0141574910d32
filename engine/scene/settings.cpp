/*
 * Flattens the content folder's settings.json into one map from key path to bool, number or text,
 * and answers typed lookups from it. The public getters go through find, which runs load first, so
 * no separate start-up call is needed. While the folder is unchanged load returns at once; a
 * failed lookup comes back as null and turns into the caller's fallback.
 */
#include "engine/scene/settings.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/resources.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Leaves of the document by their key path; arrays and nulls are not settings.
void flatten(const nlohmann::json& node, const std::string& key,
             std::map<std::string, std::variant<bool, double, std::string>, std::less<>>& out) {
  if (node.is_object()) {
    // The root's empty key adds no slash, so {"ads": {"delay": 2}} is stored under "ads/delay".
    for (const auto& [name, child] : node.items()) flatten(child, key.empty() ? name : key + "/" + name, out);
  } else if (node.is_boolean()) {
    out.emplace(key, node.get<bool>());
  } else if (node.is_number()) {
    out.emplace(key, node.get<double>());
  } else if (node.is_string()) {
    out.emplace(key, node.get<std::string>());
  }
}

}  // namespace

void Settings::load() {
  const std::string& dir = world().service<Resources>().content_dir();
  if (loaded_ && dir == loaded_from_) return;
  // Marked as loaded before reading, so a missing or broken file is not tried again at every
  // lookup, only after the folder changes.
  loaded_ = true;
  loaded_from_ = dir;
  values_.clear();
  warned_.clear();
  if (dir.empty()) return;  // a world built in code has no content and no settings
  const std::string path = (std::filesystem::path(dir) / "settings.json").string();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log_warning("settings: cannot read {}; build values fall back to defaults", path);
    return;
  }
  try {
    // A parse error is thrown before flatten runs, which leaves the map empty rather than half
    // filled.
    flatten(nlohmann::json::parse(in), "", values_);
  } catch (const nlohmann::json::parse_error& e) {
    log_warning("settings: {}: {}; build values fall back to defaults", path, e.what());
  }
}

void Settings::warn_once(std::string_view key, std::string_view problem) {
  if (!loaded_from_.empty() && warned_.emplace(key).second)
    log_warning("settings: \"{}\" {}; using the default", key, problem);
}

// The pointer leads into values_ and dies when load clears the map, so the getters copy the value
// at once.
template <class T>
const T* Settings::find(std::string_view key, std::string_view kind) {
  load();
  auto it = values_.find(key);
  if (it == values_.end()) {
    warn_once(key, "is missing");
    return nullptr;
  }
  const T* value = std::get_if<T>(&it->second);
  if (!value) warn_once(key, fmt::format("is not a {}", kind));
  return value;
}

std::string Settings::text(std::string_view key, std::string_view fallback) {
  const auto* s = find<std::string>(key, "text");
  return s ? *s : std::string(fallback);
}

double Settings::number(std::string_view key, double fallback) {
  const auto* d = find<double>(key, "number");
  return d ? *d : fallback;
}

bool Settings::flag(std::string_view key, bool fallback) {
  const auto* b = find<bool>(key, "flag");
  return b ? *b : fallback;
}

std::string setting_text(std::string_view key) { return world().service<Settings>().text(key); }

}  // namespace engine
