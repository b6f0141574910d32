#pragma once
// Maps component type names to factories, for scene files and the schema.
#include "engine/core/component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using ComponentFactory = std::unique_ptr<Component> (*)();

class ComponentRegistry {
 public:
  static bool add(std::string_view name, ComponentFactory factory);
  // Empty when the name is unknown.
  static std::unique_ptr<Component> create(std::string_view name);
  static bool has(std::string_view name);
  static std::vector<std::string> names();
};

template <class T>
bool register_component() {
  return ComponentRegistry::add(T::static_type_name, [] { return std::unique_ptr<Component>(new T()); });
}

// In the component's .cpp file. Executables link the libraries whole so these are never dropped.
#define REGISTER_COMPONENT(Type) \
  [[maybe_unused]] static const bool registered_component_##Type = ::engine::register_component<Type>()

}  // namespace engine
