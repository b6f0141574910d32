/*
 * Keeps one process-wide map from component type names to factory functions, which add fills and
 * the other methods read.
 */
#include "engine/core/registry.h"

#include "engine/core/log.h"

#include <map>

namespace engine {
namespace {
// Built on first use because registrations run during static initialisation, whose order across
// source files is not fixed. std::less<> lets find take a string_view without building a string.
std::map<std::string, ComponentFactory, std::less<>>& factories() {
  static std::map<std::string, ComponentFactory, std::less<>> map;
  return map;
}
}  // namespace

bool ComponentRegistry::add(std::string_view name, ComponentFactory factory) {
  // emplace leaves an existing entry alone, so after a duplicate the first factory stays in force.
  auto [it, inserted] = factories().emplace(std::string(name), factory);
  if (!inserted) log_error("component type {} registered twice", name);
  return inserted;
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) {
  auto it = factories().find(name);
  return it == factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::has(std::string_view name) { return factories().contains(name); }

std::vector<std::string> ComponentRegistry::names() {
  std::vector<std::string> out;
  for (const auto& [name, factory] : factories()) out.push_back(name);
  return out;
}

}  // namespace engine
