/*
 * Keeps the scene as a vector of JSON objects and turns it into text on request. An id is an
 * object's position in the vector plus one, so lookups need no search but reordering or removing
 * elements would break ids and references. Components are appended to their object and can be
 * edited in place until dump writes out rounded copies.
 */
#include "tools/levelgen/scene_writer.h"

#include <cmath>
#include <stdexcept>

namespace levelgen {
namespace {
// Rounds to 4 decimals so that the files stay readable and platform-stable.
double tidy(double v) {
  // For example, 1.23456 becomes 1.2346. A tiny negative such as -0.00001 rounds to -0.0, which
  // the next line turns into plain 0.0 so that no stray minus sign reaches the file.
  double r = std::round(v * 10000.0) / 10000.0;
  return r == 0.0 ? 0.0 : r;
}
Json tidy_vec(glm::vec3 v) { return Json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }
}  // namespace

int SceneWriter::object(const std::string& name, int parent, const Pose& pose, bool active) {
  Json o;
  // The first object gets id 1, which leaves 0 free to mean "no parent". The parent id itself is
  // not checked here.
  const int id = static_cast<int>(objects_.size()) + 1;
  o["id"] = id;
  o["name"] = name;
  if (parent) o["parent"] = parent;
  if (!active) o["active"] = false;
  if (pose.position != glm::vec3(0.0f)) o["position"] = tidy_vec(pose.position);
  if (pose.euler != glm::vec3(0.0f)) o["rotation"] = tidy_vec(pose.euler);
  if (pose.scale != glm::vec3(1.0f)) o["scale"] = tidy_vec(pose.scale);
  objects_.push_back(std::move(o));
  return id;
}

Json& SceneWriter::entry(int id) {
  // Checked before the subtraction and the cast, since an id of 0 would otherwise wrap to a huge
  // index.
  if (id < 1 || id > static_cast<int>(objects_.size())) throw std::out_of_range("no object " + std::to_string(id));
  return objects_[static_cast<std::size_t>(id - 1)];
}

void SceneWriter::set_tag(int id, const std::string& tag) { entry(id)["tag"] = tag; }
void SceneWriter::set_layer(int id, int layer) { entry(id)["layer"] = layer; }
void SceneWriter::set_active(int id, bool active) {
  // Active is expressed by the key being absent, matching what object() writes.
  if (active) entry(id).erase("active");
  else entry(id)["active"] = false;
}

Json& SceneWriter::component(int id, const std::string& type, Json fields) {
  Json& o = entry(id);
  Json c;
  c["type"] = type;
  c["fields"] = std::move(fields);
  // The first push_back turns the missing entry into an array.
  o["components"].push_back(std::move(c));
  return o["components"].back()["fields"];
}

Json& SceneWriter::fields(int id, const std::string& type) {
  for (Json& c : entry(id)["components"])
    if (c["type"] == type) return c["fields"];
  throw std::out_of_range("object " + std::to_string(id) + " has no " + type);
}

Json SceneWriter::ref(int id) { return Json{{"ref", id}}; }

Json SceneWriter::ref(int id, const std::string& component, int index) {
  Json r{{"ref", id}, {"component", component}};
  // Index 0 is the default and is left out.
  if (index) r["index"] = index;
  return r;
}

namespace {
// Floats from float arithmetic carry noise in their last digits; files keep four decimals.
void tidy_numbers(Json& j) {
  // Only floats are rounded, so ids and other integers pass unchanged; 0.8f, widened to
  // 0.800000011920929, becomes 0.8.
  if (j.is_number_float()) j = tidy(j.get<double>());
  else if (j.is_structured())
    for (Json& child : j) tidy_numbers(child);
}
}  // namespace

std::string SceneWriter::dump() const {
  // One object per line: diffs of regenerated files show which objects changed.
  std::string out = "{\"objects\": [\n";
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    // Rounding works on a copy, so the stored values keep their full precision.
    Json o = objects_[i];
    tidy_numbers(o);
    out += "  " + o.dump() + (i + 1 < objects_.size() ? ",\n" : "\n");
  }
  return out + "]}\n";
}

}  // namespace levelgen
