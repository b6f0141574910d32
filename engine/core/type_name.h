#pragma once
#include <string>
#include <typeinfo>

namespace engine {

// Readable name of a C++ type without namespaces ("WheelCollider", "SceneObject").
std::string readable_type_name(const std::type_info& type);

template <class T>
const std::string& type_name_of() {
  static const std::string name = readable_type_name(typeid(T));
  return name;
}

}  // namespace engine
