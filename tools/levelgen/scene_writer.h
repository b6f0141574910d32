#pragma once
// Builds scene files in the engine's JSON format, one object at a time. Output is deterministic:
// the same calls give the same text byte for byte.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace levelgen {

using Json = nlohmann::ordered_json;

struct Pose {
  glm::vec3 position{0.0f};
  glm::vec3 euler{0.0f};  // degrees
  glm::vec3 scale{1.0f};
};

class SceneWriter {
 public:
  // Returns the new object's id; parent 0 = a root.
  int object(const std::string& name, int parent = 0, const Pose& pose = {}, bool active = true);
  void set_tag(int id, const std::string& tag);
  void set_layer(int id, int layer);
  void set_active(int id, bool active);
  // Adds a component and returns its fields, to fill in place.
  Json& component(int id, const std::string& type, Json fields = Json::object());
  // The fields of the object's first component of that type.
  Json& fields(int id, const std::string& type);

  static Json ref(int id);
  static Json ref(int id, const std::string& component, int index = 0);
  static Json vec(glm::vec3 v) { return Json::array({v.x, v.y, v.z}); }
  static Json vec(glm::vec4 v) { return Json::array({v.x, v.y, v.z, v.w}); }

  std::string dump() const;

  // Every object so far, in the scene-file format, for passes over the whole scene (node_pass.h).
  std::vector<Json>& objects() { return objects_; }

 private:
  Json& entry(int id);
  std::vector<Json> objects_;
};

}  // namespace levelgen
