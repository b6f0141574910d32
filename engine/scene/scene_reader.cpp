// Loading scene and template files into a world.
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_file.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

using nlohmann::json;
using Pointer = json::json_pointer;
using ObjectsById = std::unordered_map<std::int64_t, SceneObject*>;

// ---------------------------------------------------------------- plain values

// How a wrong value is shown after "found".
std::string describe(const json& value) {
  // Arrays and objects are summed up, not printed, so that a large wrong value does not flood the
  // message. Other values appear as JSON, strings with their quotes.
  if (value.is_array()) return fmt::format("an array of {}", value.size());
  if (value.is_object()) return "an object";
  return value.dump();
}

// Null means the key is absent. A key whose value is JSON null gives a pointer to that null, and
// callers rely on the difference.
const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The parser stores non-negative integers as unsigned, so these are tested first and refused above
// INT64_MAX, where the conversion would wrap. A number written as 3.0 is a float and is refused
// too.
std::optional<std::int64_t> integer_of(const json& v) {
  if (v.is_number_unsigned())
    return v.get<std::uint64_t>() <= INT64_MAX ? std::optional<std::int64_t>(v.get<std::int64_t>()) : std::nullopt;
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

// Checks the range before narrowing, so 3000000000 is reported as a wrong value instead of turning
// into a negative int.
std::optional<int> int_of(const json& v) {
  auto i = integer_of(v);
  return i && *i >= INT_MIN && *i <= INT_MAX ? std::optional<int>(static_cast<int>(*i)) : std::nullopt;
}

std::optional<int> layer_of(const json& v) {
  auto i = int_of(v);
  return i && *i >= 0 && *i <= 31 ? i : std::nullopt;
}

std::optional<bool> bool_of(const json& v) { return v.is_boolean() ? std::optional<bool>(v.get<bool>()) : std::nullopt; }

std::optional<float> float_of(const json& v) { return v.is_number() ? std::optional<float>(v.get<float>()) : std::nullopt; }

std::optional<std::string> string_of(const json& v) {
  return v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt;
}

template <int N>
std::optional<glm::vec<N, float>> vector_of(const json& v) {
  // The length must match exactly, which is also what lets rotation_of tell three Euler angles
  // from four quaternion parts.
  if (!v.is_array() || v.size() != N) return std::nullopt;
  glm::vec<N, float> out;
  for (int i = 0; i < N; ++i) {
    if (!v[i].is_number()) return std::nullopt;
    out[i] = v[i].get<float>();
  }
  return out;
}

// Euler degrees [x, y, z] or a quaternion [x, y, z, w].
std::optional<glm::quat> rotation_of(const json& v) {
  if (auto euler = vector_of<3>(v)) return from_euler(*euler);
  // The file puts w last while the glm constructor takes it first. Normalizing lets a file give
  // any nonzero length: [0, 0, 0, 2] becomes the identity rotation.
  if (auto q = vector_of<4>(v)) return glm::normalize(glm::quat(q->w, q->x, q->y, q->z));
  return std::nullopt;
}

std::string vector_kind(int n) { return fmt::format("an array of {} numbers", n); }
constexpr std::string_view rotation_kind = "Euler degrees [x, y, z] or a quaternion [x, y, z, w]";

// ---------------------------------------------------------------- fields

// A bad field value; the loader adds the file and the line.
struct FieldError {
  // A pointer from the root of the document, not from the component, so that it can be looked up
  // in the file's text.
  Pointer at;
  std::string what;
};

// Counts from 0 among living components with exactly this type name. The && chain lowers n only on
// a match: for types A, B, A and n = 1, the first A takes n to 0, B is passed over and the second
// A is returned.
Component* nth_component(const SceneObject& object, std::string_view type, std::int64_t n) {
  for (const auto& c : object.components())
    if (c->alive() && c->type_name() == type && n-- == 0) return c.get();
  return nullptr;
}

// When living siblings share a name, the first in child order wins, so a path cannot reach the
// later ones.
SceneObject* child_named(const SceneObject& object, std::string_view name) {
  for (SceneObject* child : object.children())
    if (child->alive() && child->name() == name) return child;
  return nullptr;
}

// Reads the fields of a component or record from a JSON object or, for a list element, from
// that element. Fields the JSON leaves out keep their values.
class FieldReader final : public FieldVisitor {
 public:
  // The source JSON and the id map are held by reference and must outlive the reader. With
  // `element` set, the source itself is the value; otherwise it is an object holding values by
  // field name.
  FieldReader(const json& source, Pointer at, bool element, std::string owner, const ObjectsById& objects)
      : source_(source), at_(std::move(at)), element_(element), owner_(std::move(owner)), objects_(objects) {}

  // Fails on a key that no field took.
  void reject_unknown() const {
    // A list element has no keys of its own to check here. If it is a record, the inner reader
    // made by record() checks them.
    if (element_) return;
    // Must run after the fields have been visited, since seen_ is filled by take() as they go by.
    // Before that, every key would look unknown.
    for (const auto& [key, value] : source_.items())
      if (std::find(seen_.begin(), seen_.end(), key) == seen_.end())
        throw FieldError{at_ / key,
                         fmt::format("unknown field \"{}\" of {} (fields: {})", key, owner_, fmt::join(seen_, ", "))};
  }

  // The plain fields share read(): each overload supplies the converter for its type and the words
  // for the error.
  void field(const char* name, bool& v) override { read(name, v, bool_of, "a boolean"); }
  void field(const char* name, int& v) override { read(name, v, int_of, "an integer"); }
  void field(const char* name, float& v) override { read(name, v, float_of, "a number"); }
  void field(const char* name, std::string& v) override { read(name, v, string_of, "a string"); }
  void field(const char* name, glm::vec2& v) override { read(name, v, vector_of<2>, vector_kind(2)); }
  void field(const char* name, glm::vec3& v) override { read(name, v, vector_of<3>, vector_kind(3)); }
  void field(const char* name, glm::vec4& v) override { read(name, v, vector_of<4>, vector_kind(4)); }
  void field(const char* name, glm::quat& v) override { read(name, v, rotation_of, rotation_kind); }

  // Accepts a number or a name. A number is stored as it is, without being compared to the names;
  // a name is stored as its position, so "On" in {"Off", "On"} gives 1.
  void enumeration(const char* name, int& v, std::span<const std::string_view> names) override {
    if (!take(name)) return;
    if (auto i = int_of(*value_)) {
      v = *i;
      return;
    }
    if (value_->is_string()) {
      auto it = std::find(names.begin(), names.end(), value_->get<std::string>());
      if (it != names.end()) {
        v = static_cast<int>(it - names.begin());
        return;
      }
    }
    expected(names.empty() ? std::string("an integer") : fmt::format("one of {} or an integer", fmt::join(names, ", ")));
  }

  // Resolves a reference in two steps: "ref" and the optional "path" find an object, then
  // "component" and "index" may pick one of its components. A JSON null clears the slot, whereas a
  // missing key leaves it alone.
  void reference(const char* name, RefSlot& slot) override {
    if (!take(name)) return;
    const json& ref = *value_;
    if (ref.is_null()) {
      slot.clear();
      return;
    }
    if (!ref.is_object() || !ref.contains("ref"))
      expected(fmt::format("null or a reference {{\"ref\": <id>}} to a {}", slot.target_type()));
    const Pointer at = here_;
    for (const auto& [key, part] : ref.items())
      if (key != "ref" && key != "component" && key != "index" && key != "path")
        throw FieldError{at / key, fmt::format("unknown key \"{}\" of a reference (keys: ref, component, index, path)", key)};
    SceneObject& target = referenced_object(ref, at);

    const json* type = member(ref, "component");
    // Without a component name the slot is handed the whole object and decides whether it can take
    // it. A refusal is reported at "ref".
    if (!type) {
      if (!slot.assign_object(&target))
        throw FieldError{at / "ref", fmt::format("object \"{}\" carries no {}", target.name(), slot.target_type())};
      return;
    }
    if (!type->is_string())
      throw FieldError{at / "component", fmt::format("expected a component type name, found {}", describe(*type))};
    // Tested before the component is searched for, so a slot that holds objects gets this message
    // even when the named component exists.
    if (!slot.targets_component())
      throw FieldError{at / "component", fmt::format("a reference to a {} names no component", slot.target_type())};
    // Without "index" the first component of the type is meant. Index 1 means the second, and when
    // it is missing the message says the object carries fewer than 2.
    std::int64_t index = 0;
    if (const json* n = member(ref, "index")) {
      auto i = integer_of(*n);
      if (!i || *i < 0) throw FieldError{at / "index", fmt::format("expected an index from 0, found {}", describe(*n))};
      index = *i;
    }
    const std::string type_name = type->get<std::string>();
    Component* component = nth_component(target, type_name, index);
    if (!component)
      throw FieldError{at / "component", index == 0 ? fmt::format("object \"{}\" carries no {}", target.name(), type_name)
                                                    : fmt::format("object \"{}\" carries fewer than {} {}", target.name(),
                                                                  index + 1, type_name)};
    // The component was found by its name in the file, but the slot still has to accept its type.
    if (!slot.assign_component(component))
      throw FieldError{at / "component",
                       fmt::format("expected a reference to a {}, found a {}", slot.target_type(), type_name)};
  }

  void list(const char* name, ListSlot& slot) override {
    if (!take(name)) return;
    if (!value_->is_array()) expected("an array");
    const json& items = *value_;
    const Pointer at = here_;
    // The list takes the length of the JSON array before any element is read, so an empty array
    // empties it. Elements are then filled in place by index.
    slot.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Each element gets its own reader pointed at /<index> below the list, so an error names the
      // exact element.
      FieldReader element(items[i], at / i, true, qualified(name), objects_);
      slot.visit_element(i, element);
    }
  }

  void record(const char* name, RecordSlot& slot) override {
    if (!take(name)) return;
    if (!value_->is_object()) expected("an object");
    FieldReader inner(*value_, here_, false, qualified(name), objects_);
    // The slot visits the record's fields first, then leftover keys are rejected. Fields missing
    // from a nested object keep their values, just as at the top level.
    slot.visit(inner);
    inner.reject_unknown();
  }

 private:
  // Points value_ and here_ at the field's JSON value; false when the JSON leaves it out.
  bool take(const char* name) {
    // The element is the value, so the name is ignored and the value always counts as present.
    if (element_) {
      value_ = &source_;
      here_ = at_;
      return true;
    }
    // Noted even when the JSON leaves the field out, so the list of fields in an unknown-field
    // error also names the ones not used.
    seen_.emplace_back(name);
    value_ = member(source_, name);
    here_ = at_ / name;
    return value_ != nullptr;
  }

  template <class T, class Convert>
  void read(const char* name, T& field, Convert convert, std::string_view kind) {
    if (!take(name)) return;
    auto value = convert(*value_);
    // The field is written only after the conversion succeeded; a wrong value throws and leaves it
    // unchanged.
    if (!value) expected(kind);
    field = *value;
  }

  [[noreturn]] void expected(std::string_view kind) const {
    throw FieldError{here_, fmt::format("expected {}, found {}", kind, describe(*value_))};
  }

  // Builds names for messages: field "hinges" of "Door" gives "Door.hinges". An empty name adds
  // nothing, so no stray dot appears.
  std::string qualified(const char* name) const { return *name ? owner_ + "." + name : owner_; }

  // Ids cover only the objects listed in this document. Objects inside a template instance are
  // reached by the id of the instance plus "path", going down one child name at a time.
  SceneObject& referenced_object(const json& ref, const Pointer& at) const {
    const json& id_value = ref["ref"];
    auto id = integer_of(id_value);
    if (!id) throw FieldError{at / "ref", fmt::format("expected an object id, found {}", describe(id_value))};
    auto found = objects_.find(*id);
    if (found == objects_.end()) throw FieldError{at / "ref", fmt::format("dangling reference: no object with id {}", *id)};
    SceneObject* target = found->second;
    if (const json* path = member(ref, "path")) {
      if (!path->is_string())
        throw FieldError{at / "path", fmt::format("expected child names \"A/B\", found {}", describe(*path))};
      const std::string names = path->get<std::string>();
      // For "A/B" the passes take "A" from 0 to 1, then "B" from 2 to 3, and start becomes 4,
      // which ends the loop. An empty path still makes one pass and looks for a child with an
      // empty name.
      for (std::size_t start = 0; start <= names.size();) {
        const std::size_t end = std::min(names.find('/', start), names.size());
        const std::string_view name = std::string_view(names).substr(start, end - start);
        SceneObject* child = child_named(*target, name);
        if (!child) throw FieldError{at / "path", fmt::format("object \"{}\" has no child \"{}\"", target->name(), name)};
        target = child;
        start = end + 1;
      }
    }
    return *target;
  }

  const json& source_;
  const Pointer at_;
  const bool element_;
  const std::string owner_;
  const ObjectsById& objects_;
  std::vector<std::string> seen_;
  const json* value_ = nullptr;
  Pointer here_;
};

// ---------------------------------------------------------------- documents

struct Document {
  std::string path;
  // Kept after parsing because errors about values need the text to find their line.
  std::string text;
  json root;
};

// Scans the text to find the line, a cost paid only when a load has already failed.
[[noreturn]] void fail(const Document& doc, const Pointer& at, std::string_view what) {
  throw SceneError::at(doc.path, doc.text, at.to_string(), what);
}

// The value at `key` converted; empty when absent, an error when it does not convert.
template <class Convert>
auto read_key(const Document& doc, const json& object, const Pointer& at, const char* key, Convert convert,
              std::string_view kind) -> decltype(convert(object)) {
  const json* value = member(object, key);
  // An absent key is no error here, so callers can keep the current value or demand the key
  // themselves.
  if (!value) return std::nullopt;
  auto converted = convert(*value);
  if (!converted) fail(doc, at / key, fmt::format("expected {}, found {}", kind, describe(*value)));
  return converted;
}

void reject_unknown_keys(const Document& doc, const json& object, const Pointer& at,
                         std::initializer_list<std::string_view> known, std::string_view of) {
  for (const auto& [key, value] : object.items())
    if (std::find(known.begin(), known.end(), key) == known.end())
      fail(doc, at / key, fmt::format("unknown key \"{}\" of {} (keys: {})", key, of, fmt::join(known, ", ")));
}

// The files one load reads, each parsed once: the rehearsal and the real build share them.
class Documents {
 public:
  explicit Documents(std::string content_dir) : content_dir_(std::move(content_dir)) {}

  // Null when the file cannot be read; throws SceneError when it is not JSON.
  const Document* open(const std::string& path) {
    // The cache key is the path string as given. Returned pointers stay good while more files are
    // opened, since each document has its own allocation; the builder keeps pointers into the
    // JSON.
    if (auto it = files_.find(path); it != files_.end()) return it->second.get();
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be read is left to the caller to report, because a missing template is
    // blamed on the entry that names it, with file and line.
    if (!in) return nullptr;
    auto doc = std::make_unique<Document>();
    doc->path = path;
    doc->text.assign(std::istreambuf_iterator<char>(in), {});
    try {
      doc->root = json::parse(doc->text);
    } catch (const json::parse_error& e) {
      throw SceneError::malformed(path, e.what());
    }
    return files_.emplace(path, std::move(doc)).first->second.get();
  }

  const Document& open_required(const std::string& path) {
    const Document* doc = open(path);
    if (!doc) throw SceneError(fmt::format("{}: cannot read the file", path));
    return *doc;
  }

  std::string under_content(const std::string& relative) const {
    return content_dir_.empty() ? relative : (std::filesystem::path(content_dir_) / relative).string();
  }

 private:
  std::string content_dir_;
  std::map<std::string, std::unique_ptr<Document>> files_;
};

// ---------------------------------------------------------------- building

// Builds documents into a world, as scene objects or as resource objects. Objects are created
// depth first, roots and children in file order, whatever order the file lists them in.
class Builder {
 public:
  Builder(World& world, bool as_resources, Documents& documents)
      : world_(world), as_resources_(as_resources), documents_(documents) {}

  void build_scene(const Document& doc) { build(doc, nullptr, false); }
  // front() relies on build() having failed unless there is exactly one root.
  SceneObject& build_template(const Document& doc, SceneObject* parent) { return *build(doc, parent, true).front(); }

 private:
  struct Entry {
    // Points into the document's JSON, which must stay alive and unchanged during the build.
    const json* value;
    Pointer at;
    std::int64_t id;
    // An index into Context::entries, empty for a root.
    std::optional<std::size_t> parent;
    std::vector<std::size_t> children;
  };
  struct PendingFields {
    // Field values put aside until all objects of the document exist.
    Component* component;
    const json* fields;
    Pointer at;
  };
  // One document being built; ids and references are local to it.
  struct Context {
    const Document& doc;
    std::vector<Entry> entries;
    std::unordered_map<std::int64_t, std::size_t> index_of_id;
    // Filled by create(), and complete only once all roots have been built.
    ObjectsById objects;
    std::vector<PendingFields> fields;
  };

  // Works in four stages: read and check the entries, link parents and children, create objects
  // with their components, then fill the fields. Checks of ids and parents come before the first
  // object is created; errors in properties, components and fields can show up after some objects
  // exist.
  std::vector<SceneObject*> build(const Document& doc, SceneObject* parent, bool single_root) {
    Context context{doc, {}, {}, {}, {}};
    read_entries(context);
    link_parents(context);
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < context.entries.size(); ++i)
      if (!context.entries[i].parent) roots.push_back(i);
    if (single_root && roots.size() != 1)
      fail(doc, Pointer("/objects"), fmt::format("a template has exactly one root object, found {}", roots.size()));

    std::vector<SceneObject*> built;
    for (std::size_t root : roots) built.push_back(&create(context, root, parent));
    // Fields last: references may point at any object of the document.
    for (const PendingFields& pending : context.fields) {
      try {
        FieldReader reader(*pending.fields, pending.at, false, std::string(pending.component->type_name()),
                           context.objects);
        // The component names its own fields by visiting the reader, so this code needs no
        // knowledge of component types.
        pending.component->reflect(reader);
        reader.reject_unknown();
      } catch (const FieldError& e) {
        // A FieldReader knows only pointers; the document that supplies the file name and line is
        // known here.
        fail(doc, e.at, e.what);
      }
    }
    return built;
  }

  // Checks the outer shape and the ids only. Properties and components are checked later, when the
  // object is created.
  void read_entries(Context& context) const {
    const Document& doc = context.doc;
    if (!doc.root.is_object()) fail(doc, Pointer(), fmt::format("expected {{\"objects\": [...]}}, found {}", describe(doc.root)));
    reject_unknown_keys(doc, doc.root, Pointer(), {"objects"}, "a scene file");
    const json* objects = member(doc.root, "objects");
    if (!objects || !objects->is_array())
      fail(doc, Pointer("/objects"), fmt::format("expected an array of objects, found {}", objects ? describe(*objects) : "nothing"));

    for (std::size_t i = 0; i < objects->size(); ++i) {
      const json& value = (*objects)[i];
      const Pointer at = Pointer("/objects") / i;
      if (!value.is_object()) fail(doc, at, fmt::format("expected an object, found {}", describe(value)));
      reject_unknown_keys(doc, value, at,
                          {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "parent", "components",
                           "template"},
                          "an object");
      const json* id_value = member(value, "id");
      auto id = id_value ? integer_of(*id_value) : std::nullopt;
      if (!id) fail(doc, at / "id", fmt::format("expected an integer id, found {}", id_value ? describe(*id_value) : "nothing"));
      // emplace leaves the earlier entry in place on a duplicate, so `first` gives the index to
      // show in the message.
      auto [first, fresh] = context.index_of_id.emplace(*id, i);
      if (!fresh) fail(doc, at / "id", fmt::format("duplicate id {}, first used by /objects/{}", *id, first->second));
      context.entries.push_back({&value, at, *id, std::nullopt, {}});
    }
  }

  // Parents are resolved in a pass of their own because a child may be listed before its parent.
  void link_parents(Context& context) const {
    std::vector<Entry>& entries = context.entries;
    for (Entry& entry : entries) {
      const json* parent = member(*entry.value, "parent");
      if (!parent) continue;
      auto id = integer_of(*parent);
      if (!id) fail(context.doc, entry.at / "parent", fmt::format("expected the id of the parent, found {}", describe(*parent)));
      auto found = context.index_of_id.find(*id);
      if (found == context.index_of_id.end())
        fail(context.doc, entry.at / "parent", fmt::format("dangling reference: no object with id {}", *id));
      entry.parent = found->second;
    }

    // Walk up from every entry; meeting the walk's own trail again is a cycle.
    enum class Mark { unseen, on_trail, done };
    // The marks keep the search linear: a walk stops at entries finished by an earlier walk. If 1
    // has parent 2, 2 has parent 3 and 3 has parent 2, the walk from 1 leaves the trail 1, 2, 3
    // and meets 2 again. The report starts at 2, giving "2 -> 3 -> 2" without 1.
    std::vector<Mark> marks(entries.size(), Mark::unseen);
    for (std::size_t start = 0; start < entries.size(); ++start) {
      std::vector<std::size_t> trail;
      std::optional<std::size_t> at = start;
      while (at && marks[*at] == Mark::unseen) {
        marks[*at] = Mark::on_trail;
        trail.push_back(*at);
        at = entries[*at].parent;
      }
      if (at && marks[*at] == Mark::on_trail) {
        std::vector<std::int64_t> ids;
        for (auto i = std::find(trail.begin(), trail.end(), *at); i != trail.end(); ++i) ids.push_back(entries[*i].id);
        ids.push_back(entries[*at].id);
        fail(context.doc, entries[*at].at / "parent", fmt::format("parent cycle: {}", fmt::join(ids, " -> ")));
      }
      // A later walk that ends at one of these has joined a finished chain, which is not a cycle.
      for (std::size_t i : trail) marks[i] = Mark::done;
    }

    // Runs in file order, so siblings keep that order. It follows the cycle check because create()
    // recurses through these lists.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].parent) entries[*entries[i].parent].children.push_back(i);
  }

  // The object gets its properties and components before its children are created, and each child
  // is created directly under it.
  SceneObject& create(Context& context, std::size_t index, SceneObject* parent) {
    const Entry& entry = context.entries[index];
    SceneObject& object = member(*entry.value, "template") ? instance(context.doc, entry, parent) : new_object(parent);
    apply_properties(context.doc, entry, object);
    add_components(context, entry, object);
    // For a template instance the id stands for the root of the copy.
    context.objects[entry.id] = &object;
    for (std::size_t child : entry.children) create(context, child, &object);
    return object;
  }

  SceneObject& new_object(SceneObject* parent) {
    return as_resources_ ? world_.create_resource_object("GameObject", parent) : world_.create_object("GameObject", parent);
  }

  // The root of a template file, built under `parent`; the entry's own keys then override it.
  SceneObject& instance(const Document& doc, const Entry& entry, SceneObject* parent) {
    const Pointer at = entry.at / "template";
    const json& name = *member(*entry.value, "template");
    if (!name.is_string()) fail(doc, at, fmt::format("expected a template path under the content folder, found {}", describe(name)));
    const std::string path = documents_.under_content(name.get<std::string>());
    const Document* file = documents_.open(path);
    if (!file) fail(doc, at, fmt::format("missing template file {}", name.get<std::string>()));
    // Only templates being built right now are compared, so using one twice side by side is fine.
    // If A holds B and B holds A, the second A is met while the first is still on the stack, and
    // the load fails instead of recursing without end.
    if (std::find(templates_in_progress_.begin(), templates_in_progress_.end(), path) != templates_in_progress_.end())
      fail(doc, at, fmt::format("template {} contains itself", name.get<std::string>()));
    templates_in_progress_.push_back(path);
    // The nested build has its own ids and fills its fields before returning, so the entry's keys
    // are applied on top of a finished template.
    SceneObject& root = build_template(*file, parent);
    templates_in_progress_.pop_back();
    return root;
  }

  // Touches only what the entry names. An instance therefore keeps the template's name, pose and
  // flags where the entry is silent.
  void apply_properties(const Document& doc, const Entry& entry, SceneObject& object) const {
    const json& e = *entry.value;
    const Pointer& at = entry.at;
    if (auto name = read_key(doc, e, at, "name", string_of, "a string")) object.set_name(*name);
    if (auto tag = read_key(doc, e, at, "tag", string_of, "a string")) object.set_tag(*tag);
    if (auto layer = read_key(doc, e, at, "layer", layer_of, "a layer from 0 to 31")) object.set_layer(*layer);
    if (auto active = read_key(doc, e, at, "active", bool_of, "a boolean")) object.set_active(*active);
    Transform& t = object.transform();
    if (auto p = read_key(doc, e, at, "position", vector_of<3>, vector_kind(3))) t.set_local_position(*p);
    if (auto r = read_key(doc, e, at, "rotation", rotation_of, rotation_kind)) t.set_local_rotation(*r);
    if (auto s = read_key(doc, e, at, "scale", vector_of<3>, vector_kind(3))) t.set_local_scale(*s);
  }

  // Components are added to those a template instance already has; none are replaced.
  void add_components(Context& context, const Entry& entry, SceneObject& object) const {
    const Document& doc = context.doc;
    const json* list = member(*entry.value, "components");
    if (!list) return;
    const Pointer at = entry.at / "components";
    if (!list->is_array()) fail(doc, at, fmt::format("expected an array of components, found {}", describe(*list)));
    for (std::size_t i = 0; i < list->size(); ++i) {
      const json& value = (*list)[i];
      const Pointer here = at / i;
      if (!value.is_object()) fail(doc, here, fmt::format("expected a component object, found {}", describe(value)));
      reject_unknown_keys(doc, value, here, {"type", "enabled", "fields"}, "a component");
      auto type = read_key(doc, value, here, "type", string_of, "a component type name");
      if (!type) fail(doc, here / "type", "expected a component type name, found nothing");
      // The component is made and its other keys are checked before it is attached, so a bad entry
      // never adds a half-described component.
      std::unique_ptr<Component> made = ComponentRegistry::create(*type);
      if (!made) fail(doc, here / "type", fmt::format("unknown component type \"{}\"", *type));
      auto enabled = read_key(doc, value, here, "enabled", bool_of, "a boolean");
      const json* fields = member(value, "fields");
      if (fields && !fields->is_object())
        fail(doc, here / "fields", fmt::format("expected an object of field values, found {}", describe(*fields)));

      Component& added = object.add_component(std::move(made));
      if (enabled) added.set_enabled(*enabled);
      // Put aside, not read now, since a field may refer to an object that has not been created
      // yet.
      if (fields) context.fields.push_back({&added, fields, here / "fields"});
    }
  }

  World& world_;
  const bool as_resources_;
  Documents& documents_;
  // Paths of the nested templates now being built, outermost first, used to detect a template
  // inside itself.
  std::vector<std::string> templates_in_progress_;
};

}  // namespace

void load_scene_file(World& world, const std::string& path) {
  Documents documents(world.service<Resources>().content_dir());
  const Document& doc = documents.open_required(path);
  {
    // A rehearsal in a throwaway world, as resource objects that get no callbacks: every error
    // shows there, so the real world only ever sees a good file.
    World rehearsal;
    // Templates are opened through the shared documents, so the rehearsal world needs no content
    // folder of its own. It is destroyed before the real build starts.
    Builder(rehearsal, true, documents).build_scene(doc);
  }
  // The batch spans the whole build, so it ends only after the objects are linked and their fields
  // and references are filled.
  world.begin_batch();
  Builder(world, false, documents).build_scene(doc);
  world.end_batch();
}

SceneObject& load_template_file(World& world, const std::string& path) {
  Documents documents(world.service<Resources>().content_dir());
  const Document& doc = documents.open_required(path);
  {
    // The same rehearsal as for scenes, here also checking that the file has exactly one root.
    World rehearsal;
    Builder(rehearsal, true, documents).build_template(doc, nullptr);
  }
  // Built from the documents already parsed, so the files are not read twice. No batch is opened,
  // as resource objects get no callbacks.
  return Builder(world, true, documents).build_template(doc, nullptr);
}

}  // namespace engine
