// Saving the scene of a world in the scene file format.
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/scene/scene_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// Keys stay in the order written: id and name first, fields in declaration order.
using Json = nlohmann::ordered_json;
using IdsByObject = std::unordered_map<const SceneObject*, std::int64_t>;

// Whole numbers are written without a fraction.
Json number(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15) return static_cast<std::int64_t>(value);
  return value;
}

// The shortest decimal that reads back as the same float: 0.1, not 0.10000000149011612.
Json number(float value) { return number(std::strtod(fmt::format("{}", value).c_str(), nullptr)); }

template <int N>
Json numbers(const glm::vec<N, float>& v) {
  Json out = Json::array();
  for (int i = 0; i < N; ++i) out.push_back(number(v[i]));
  return out;
}

// Euler degrees rounded to thousandths. A rotation read back from them comes within far less
// than that of the same angles, so it rounds to them again: save, load and save agree.
std::array<double, 3> rounded_degrees(glm::quat q) {
  const glm::vec3 euler = to_euler(q);
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) {
    out[i] = std::round(static_cast<double>(euler[i]) * 1000.0) / 1000.0;
    if (out[i] >= 360.0) out[i] -= 360.0;
  }
  return out;
}

Json degrees(glm::quat q) {
  Json out = Json::array();
  for (double d : rounded_degrees(q)) out.push_back(number(d));
  return out;
}

// Writes a component's or record's fields into a JSON object or, for a list element, the
// element's value itself.
class FieldWriter final : public FieldVisitor {
 public:
  FieldWriter(Json& out, bool element, const IdsByObject& ids) : out_(out), element_(element), ids_(ids) {}

  void field(const char* name, bool& v) override { put(name, v); }
  void field(const char* name, int& v) override { put(name, v); }
  void field(const char* name, float& v) override { put(name, number(v)); }
  void field(const char* name, std::string& v) override { put(name, v); }
  void field(const char* name, glm::vec2& v) override { put(name, numbers(v)); }
  void field(const char* name, glm::vec3& v) override { put(name, numbers(v)); }
  void field(const char* name, glm::vec4& v) override { put(name, numbers(v)); }
  void field(const char* name, glm::quat& v) override { put(name, degrees(v)); }

  void enumeration(const char* name, int& v, std::span<const std::string_view> names) override {
    if (v >= 0 && static_cast<std::size_t>(v) < names.size()) put(name, std::string(names[static_cast<std::size_t>(v)]));
    else put(name, v);
  }

  void reference(const char* name, RefSlot& slot) override { put(name, reference_of(slot)); }

  void list(const char* name, ListSlot& slot) override {
    Json items = Json::array();
    for (std::size_t i = 0; i < slot.size(); ++i) {
      Json item;
      FieldWriter writer(item, true, ids_);
      slot.visit_element(i, writer);
      items.push_back(std::move(item));
    }
    put(name, std::move(items));
  }

  void record(const char* name, RecordSlot& slot) override {
    Json fields = Json::object();
    FieldWriter writer(fields, false, ids_);
    slot.visit(writer);
    put(name, std::move(fields));
  }

 private:
  void put(const char* name, Json value) { (element_ ? out_ : out_[name]) = std::move(value); }

  // Null for an empty reference and for one to something outside the saved scene (a resource).
  Json reference_of(const RefSlot& slot) const {
    SceneObject* target = slot.object();
    auto id = target ? ids_.find(target) : ids_.end();
    if (id == ids_.end()) return nullptr;
    Json ref = {{"ref", id->second}};
    if (const Component* component = slot.component()) {
      ref["component"] = std::string(component->type_name());
      int index = 0;
      for (const auto& other : target->components()) {
        if (other.get() == component) break;
        if (other->alive() && other->type_name() == component->type_name()) ++index;
      }
      if (index > 0) ref["index"] = index;
    }
    return ref;
  }

  Json& out_;
  const bool element_;
  const IdsByObject& ids_;
};

void append_tree(SceneObject& object, std::vector<SceneObject*>& out) {
  out.push_back(&object);
  for (SceneObject* child : object.children())
    if (child->alive()) append_tree(*child, out);
}

// Only what differs from the defaults, besides id and name.
Json entry_of(SceneObject& object, const IdsByObject& ids) {
  Json entry = {{"id", ids.at(&object)}, {"name", object.name()}};
  if (object.tag() != "Untagged") entry["tag"] = object.tag();
  if (object.layer() != 0) entry["layer"] = object.layer();
  if (!object.active_self()) entry["active"] = false;
  if (object.parent()) entry["parent"] = ids.at(object.parent());
  const Transform& t = object.transform();
  if (t.local_position() != glm::vec3(0.0f)) entry["position"] = numbers(t.local_position());
  if (rounded_degrees(t.local_rotation()) != std::array<double, 3>{}) entry["rotation"] = degrees(t.local_rotation());
  if (t.local_scale() != glm::vec3(1.0f)) entry["scale"] = numbers(t.local_scale());

  Json components = Json::array();
  for (const auto& component : object.components()) {
    if (!component->alive()) continue;
    Json saved = {{"type", std::string(component->type_name())}};
    if (!component->enabled()) saved["enabled"] = false;
    Json fields = Json::object();
    FieldWriter writer(fields, false, ids);
    component->reflect(writer);
    if (!fields.empty()) saved["fields"] = std::move(fields);
    components.push_back(std::move(saved));
  }
  if (!components.empty()) entry["components"] = std::move(components);
  return entry;
}

}  // namespace

std::string save_scene(const World& world) {
  // Depth first from the roots, the order loading builds in; ids count from 1 in that order.
  std::vector<SceneObject*> objects;
  for (SceneObject* root : world.roots()) append_tree(*root, objects);
  IdsByObject ids;
  for (std::size_t i = 0; i < objects.size(); ++i) ids.emplace(objects[i], static_cast<std::int64_t>(i + 1));

  // One object per line.
  std::string text = "{\n  \"objects\": [";
  for (std::size_t i = 0; i < objects.size(); ++i) {
    text += i == 0 ? "\n    " : ",\n    ";
    text += entry_of(*objects[i], ids).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  text += objects.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

}  // namespace engine
