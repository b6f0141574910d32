/*
 * Brings the waypoint data stored in a scene's JSON up to date. SceneView looks objects up by id
 * in the writer's own list and works out world poses on demand, so each pass sees what the earlier
 * ones wrote. apply_node_passes runs the junction tool first, so that new branches go through
 * node_pass in the same run; the paths after the nodes, since turning a node moves its
 * descendants; and the manager after that, since it finds nodes by the tag node_pass sets.
 */
#include "tools/levelgen/node_pass.h"

#include "engine/math/rotation.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace levelgen {
namespace {

// The scene's objects by id, with parents, children in file order and world poses, read from
// the JSON as it stands (a pass that turns a node moves its descendants at once).
class SceneView {
 public:
  explicit SceneView(std::vector<Json>& objects) : objects_(objects) { reindex(); }

  void reindex() {
    index_.clear();
    children_.clear();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      const int id = SceneView::id(objects_[i]);
      index_[id] = i;
      children_[parent(objects_[i])].push_back(id);
    }
  }

  std::vector<Json>& objects() { return objects_; }
  // Throws std::out_of_range for an unknown id. The reference can dangle once the object list
  // grows, so don't hold one across scene_manager.
  Json& at(int id) { return objects_[index_.at(id)]; }
  bool exists(int id) const { return index_.count(id) > 0; }
  // Checked reads throughout: a hand-written file may lack what the generator always writes.
  static int id(const Json& o) { return o.at("id").get<int>(); }
  static int parent(const Json& o) { return o.contains("parent") ? o.at("parent").get<int>() : 0; }

  // An object is live only if it and all its ancestors are active. The chain has to end at parent
  // 0; a parent id that names no object throws.
  bool live(int id) {
    for (int o = id; o; o = parent(at(o)))
      if (!at(o).value("active", true)) return false;
    return true;
  }

  // Live descendants depth first, in file order; the object itself when asked.
  std::vector<int> hierarchy(int id, bool include_self) {
    std::vector<int> out;
    if (include_self) out.push_back(id);
    // An inactive child drops out with its whole subtree. children_[id] may insert an empty list
    // for a leaf during the recursion, which std::map allows without disturbing the list being
    // walked here.
    for (int child : children_[id])
      if (at(child).value("active", true)) {
        const std::vector<int> below = hierarchy(child, true);
        out.insert(out.end(), below.begin(), below.end());
      }
    return out;
  }

  // The fields of the object's first component of this type, or null.
  static Json* fields(Json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (Json& c : object["components"])
      if (c["type"] == type) return &c["fields"];
    return nullptr;
  }
  static Json* component(Json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (Json& c : object["components"])
      if (c["type"] == type) return &c;
    return nullptr;
  }

  // Combines local rotations from the root down: a parent turned 90 degrees and a child turned 30
  // about the same axis give 120.
  glm::quat world_rotation(int id) {
    const Json& o = at(id);
    const glm::quat local = local_rotation(o);
    const int p = parent(o);
    return p ? glm::normalize(world_rotation(p) * local) : local;
  }

  // An object's own rotation and scale have no part in its position, so turning a node leaves it
  // in place and moves only what hangs below it.
  glm::vec3 world_position(int id) {
    const Json& o = at(id);
    const glm::vec3 local = vec3_or(o, "position", glm::vec3(0.0f));
    const int p = parent(o);
    return p ? transform_point(p, local) : local;
  }

  // Sets the world rotation, stored as the object's local Euler angles.
  void set_world_rotation(int id, glm::quat q) {
    Json& o = at(id);
    const int p = parent(o);
    // Takes the parent's rotation out first: for 120 degrees in the world under a parent at 90
    // about the same axis, 30 is stored.
    const glm::quat local = glm::normalize(p ? glm::inverse(world_rotation(p)) * q : q);
    const glm::vec3 euler = engine::to_euler(local);
    // No rotation is stored as a missing key, which local_rotation reads as identity.
    if (euler == glm::vec3(0.0f)) o.erase("rotation");
    else o["rotation"] = SceneWriter::vec(euler);
  }

  static glm::vec3 vec3_or(const Json& o, const char* key, glm::vec3 fallback) {
    if (!o.contains(key)) return fallback;
    const Json& v = o.at(key);
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()};
  }

 private:
  static glm::quat local_rotation(const Json& o) {
    if (!o.contains("rotation")) return glm::quat(1, 0, 0, 0);
    const Json& r = o.at("rotation");
    const auto n = [&](std::size_t i) { return r.at(i).get<float>(); };
    // Four numbers are a quaternion stored x, y, z, w, while glm's constructor takes w first;
    // otherwise the numbers are Euler angles.
    if (r.size() == 4) return glm::normalize(glm::quat(n(3), n(0), n(1), n(2)));
    return engine::from_euler({n(0), n(1), n(2)});
  }

  glm::vec3 transform_point(int id, glm::vec3 local) {
    const Json& o = at(id);
    // Scale, then rotate, then move, and pass the result up to the parent. Under an unrotated root
    // at (10, 0, 0) with scale 2, the point (1, 0, 0) becomes (12, 0, 0).
    const glm::vec3 here = vec3_or(o, "position", glm::vec3(0.0f)) +
                           local_rotation(o) * (vec3_or(o, "scale", glm::vec3(1.0f)) * local);
    const int p = parent(o);
    return p ? transform_point(p, here) : here;
  }

  std::vector<Json>& objects_;
  std::map<int, std::size_t> index_;
  std::map<int, std::vector<int>> children_;
};

// The object a reference field names, when it is a plain {"ref": id} to an existing object.
std::optional<int> referenced(SceneView& scene, const Json& ref) {
  if (!ref.is_object() || !ref.contains("ref") || ref.contains("path")) return std::nullopt;
  const int id = ref.at("ref").get<int>();
  return scene.exists(id) ? std::optional<int>(id) : std::nullopt;
}

std::vector<int> live_with(SceneView& scene, const std::string& type) {
  std::vector<int> out;
  for (Json& o : scene.objects())
    if (SceneView::fields(o, type) && scene.live(SceneView::id(o))) out.push_back(SceneView::id(o));
  return out;
}

Json refs(const std::vector<int>& ids) {
  Json list = Json::array();
  for (int id : ids) list.push_back(SceneWriter::ref(id));
  return list;
}

// The first live object named "SceneManager", created with its component when there is none.
int scene_manager(SceneView& scene) {
  int last_id = 0;
  for (Json& o : scene.objects()) {
    // An object found by name may lack the KrScenemanager component; the nodes still link to it,
    // but junction_tool and manager_pass then do nothing.
    if (o.value("name", "") == "SceneManager" && scene.live(SceneView::id(o))) return SceneView::id(o);
    last_id = std::max(last_id, SceneView::id(o));
  }
  Json manager{{"id", last_id + 1}, {"name", "SceneManager"}};
  manager["components"].push_back({{"type", "KrScenemanager"}, {"fields", Json::object()}});
  scene.objects().push_back(std::move(manager));
  scene.reindex();
  return last_id + 1;
}

void node_pass(SceneView& scene, int node, int manager) {
  Json& o = scene.at(node);
  o["tag"] = "Nodes";
  Json& f = *SceneView::fields(o, "KrNodeManager");
  f["scenemanager"] = SceneWriter::ref(manager);
  if (f.contains("NextNode"))
    if (const auto next = referenced(scene, f["NextNode"])) {
      const glm::vec3 to = scene.world_position(*next) - scene.world_position(node);
      // Nodes less than a millionth of a unit apart give no usable direction, so the node keeps
      // its rotation.
      if (glm::dot(to, to) >= 1e-12f) scene.set_world_rotation(node, engine::look_rotation(to));
    }
  if (!f.contains("ConnectedNode")) return;
  // Missing branches: empty, or naming no object of the scene.
  Json kept = Json::array();
  for (const Json& branch : f["ConnectedNode"])
    if (!branch.is_null() && (branch.contains("path") || referenced(scene, branch))) kept.push_back(branch);
  f["ConnectedNode"] = kept;
  // Only a remaining branch clears the flag; a node whose branches were all dropped keeps the
  // value it had.
  if (!kept.empty()) f["CanSpawn"] = false;
}

void path_pass(SceneView& scene, int path) {
  const std::vector<int> descendants = scene.hierarchy(path, true);
  std::vector<int> nodes;
  for (int id : descendants)
    if (id != path && SceneView::fields(scene.at(id), "KrNodeManager")) nodes.push_back(id);
  Json& f = *SceneView::fields(scene.at(path), "KrNodeSystem");
  f["nodelist"] = refs(nodes);
  // Counts every live descendant and the path itself, not just nodes: three nodes, one with a
  // child marker, give 5. The count is at least 1, so a path without `max` has its nodes renamed.
  const int count = static_cast<int>(descendants.size());
  if (f.value("max", 0) != count) {
    for (std::size_t i = 0; i < nodes.size(); ++i) scene.at(nodes[i])["name"] = "Node" + std::to_string(i);
    f["lastnodepos"] = SceneWriter::vec(nodes.empty() ? glm::vec3(0.0f) : scene.world_position(nodes.back()));
  }
  f["max"] = count;
}

void set_enabled(Json& component, bool enabled) {
  if (enabled) component.erase("enabled");
  else component["enabled"] = false;
}

// The junction tool, first: the picked nodes `t` other than Pnode become Pnode's branches on
// "connect", and "disconnect" empties Pnode's branches.
void junction_tool(SceneView& scene, int manager) {
  Json* m = SceneView::fields(scene.at(manager), "KrScenemanager");
  if (!m) return;
  int pnode = 0;
  if (m->contains("Pnode"))
    if (const auto id = referenced(scene, (*m)["Pnode"])) pnode = *id;
  Json* pnode_fields = pnode ? SceneView::fields(scene.at(pnode), "KrNodeManager") : nullptr;
  // One pick or none leaves `connectednode` as the file has it, and connect then uses that list.
  // With Pnode 4 and picks 4, 7 and 9, all nodes, the list becomes 7 and 9.
  if (m->contains("t") && (*m)["t"].size() > 1) {
    std::vector<int> picked;
    for (const Json& r : (*m)["t"])
      if (const auto id = referenced(scene, r))
        if (*id != pnode && SceneView::fields(scene.at(*id), "KrNodeManager")) picked.push_back(*id);
    (*m)["connectednode"] = refs(picked);
  }
  // Without a usable Pnode the switch stays on. New branches are added to those already there;
  // clearing Pnode and the switch keeps the next run from adding them again.
  if (m->value("connect", false) && pnode_fields) {
    Json& branches = (*pnode_fields)["ConnectedNode"];
    if (!branches.is_array()) branches = Json::array();
    for (const Json& r : (*m)["connectednode"])
      branches.push_back(SceneWriter::ref(r["ref"].get<int>(), "KrNodeManager"));
    m->erase("Pnode");
    (*m)["connect"] = false;
  }
  // Comes after connect, so with both switches on Pnode ends up with no branches.
  if (m->value("disconnect", false)) {
    if (pnode_fields) (*pnode_fields)["ConnectedNode"] = Json::array();
    (*m)["connectednode"] = Json::array();
    (*m)["disconnect"] = false;
  }
}

// The scene manager's switches pushed to the nodes it lists.
void manager_pass(SceneView& scene, int manager) {
  Json* m = SceneView::fields(scene.at(manager), "KrScenemanager");
  if (!m) return;
  const bool shownodes = m->value("shownodes", true);
  const float arrow_size = m->value("ArrowSize", 0.5f);
  const bool gizmos_selected = m->value("UseGizmosSelected", true);
  std::vector<int> tagged;
  // Goes by the tag, not the component, so other live objects tagged "Nodes" are included too.
  for (Json& o : scene.objects())
    if (o.value("tag", "") == "Nodes" && scene.live(SceneView::id(o))) tagged.push_back(SceneView::id(o));
  for (int id : tagged) {
    Json& o = scene.at(id);
    if (Json* renderer = SceneView::component(o, "MeshRenderer")) set_enabled(*renderer, shownodes);
    if (Json* node = SceneView::fields(o, "KrNodeManager")) {
      (*node)["drawline"] = shownodes;
      (*node)["arrowsize"] = arrow_size;
      (*node)["UseGizmosSelected"] = gizmos_selected;
    }
  }
  const std::vector<int> footpath = live_with(scene, "KrHumanNode");
  const bool show_direction = m->value("ShowDirection", true);
  for (int id : footpath) (*SceneView::fields(scene.at(id), "KrHumanNode"))["showdirecton"] = show_direction;
  (*m)["nm"] = refs(tagged);
  (*m)["EHN"] = refs(footpath);
}

// Lists every live descendant, whatever its components, but not the ring itself. The object must
// have a component of this type, which live_with ensures.
void ring_pass(SceneView& scene, int ring, const std::string& type) {
  (*SceneView::fields(scene.at(ring), type))["nodes"] = refs(scene.hierarchy(ring, false));
}

}  // namespace

void apply_node_passes(SceneWriter& writer) {
  SceneView scene(writer.objects());
  const std::vector<int> nodes = live_with(scene, "KrNodeManager");
  // A scene with no live nodes gets no manager, though its paths and rings are still processed.
  const int manager = nodes.empty() ? 0 : scene_manager(scene);
  if (manager) junction_tool(scene, manager);
  for (int node : nodes) node_pass(scene, node, manager);
  for (int path : live_with(scene, "KrNodeSystem")) path_pass(scene, path);
  if (manager) manager_pass(scene, manager);
  for (const char* type : {"KrPath", "KrAIPath_Single"})
    for (int ring : live_with(scene, type)) ring_pass(scene, ring, type);
}

bool apply_node_passes_to_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "levelgen: cannot read %s\n", path.c_str());
    return false;
  }
  SceneWriter writer;
  // Parsing and the passes finish before the file is opened for writing, so an exception here
  // leaves it as it was.
  try {
    const Json doc = Json::parse(in);
    for (const Json& o : doc.at("objects")) writer.objects().push_back(o);
    apply_node_passes(writer);
  } catch (const std::exception& e) {  // malformed JSON, missing ids, dangling parents
    std::fprintf(stderr, "levelgen: %s is not a scene file: %s\n", path.c_str(), e.what());
    return false;
  }
  in.close();
  std::ofstream(path, std::ios::binary) << writer.dump();
  return true;
}

}  // namespace levelgen
