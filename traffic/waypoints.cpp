/*
 * Picks the node a follower drives to next and keeps each node's overtaking object, spawn flag and
 * material up to date. on_start takes the overtaking side from the parent path and creates the
 * overtaking object, which late_tick then places on each pass. The trigger handlers drive
 * CanSpawn. advance_target_node asks node_after for the next node, passing the world's random
 * source and a flag the caller must keep between calls, since it carries the junction state.
 */
#include "traffic/waypoints.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/debug_draw.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/resources.h"

REGISTER_COMPONENT(KrNodeManager);
REGISTER_COMPONENT(KrNodeSystem);
REGISTER_COMPONENT(KrScenemanager);

namespace {

// The path a node belongs to for overtaking: its parent's KrNodeSystem. A node at the root has none.
KrNodeSystem* path_of(const KrNodeManager& node) {
  // Only the direct parent is looked at, so a node grouped under an object without a KrNodeSystem
  // counts as having no path.
  const engine::SceneObject* parent = node.object().parent();
  return parent ? parent->get_component<KrNodeSystem>() : nullptr;
}

// A material resource is a template whose root renderer carries the material; empty when missing.
engine::Material load_material(engine::World& world, std::string_view path) {
  if (const engine::SceneObject* root = world.service<engine::Resources>().load_template(path))
    if (const auto* renderer = root->get_component<engine::MeshRenderer>()) return renderer->material;
  return {};
}

}  // namespace

// ---- KrNodeManager

void KrNodeManager::on_create() { CanSpawn = true; }

void KrNodeManager::on_start() {
  const KrNodeSystem* path = path_of(*this);
  if (!path) return;
  switch (path->GetOverTakeMethod) {
    case KrNodeSystem::OverTakeMethod::None:
      OverTakeType = "None";
      return;
    case KrNodeSystem::OverTakeMethod::Right:
      OverTakeType = "Right";
      break;
    case KrNodeSystem::OverTakeMethod::Left:
      OverTakeType = "Left";
      break;
  }
  // An object assigned beforehand is kept, so no second one is created.
  if (OverTakeNode) return;
  // Placed by the next late tick.
  OverTakeNode = world().create_object("OvertakeNode", &object());
}

void KrNodeManager::late_tick() {
  if (!OverTakeNode) return;
  const KrNodeSystem* path = path_of(*this);
  if (!path) return;
  float side = 0.0f;
  switch (path->GetOverTakeMethod) {
    case KrNodeSystem::OverTakeMethod::Right:
      OverTakeType = "Right";
      side = 20.0f;
      break;
    case KrNodeSystem::OverTakeMethod::Left:
      OverTakeType = "Left";
      side = -20.0f;
      break;
    // Leaves the object where it was last placed and OverTakeType at its last value.
    case KrNodeSystem::OverTakeMethod::None:
      return;
  }
  engine::Transform& overtake = OverTakeNode->transform();
  overtake.set_local_position(glm::vec3(0.0f));
  // The world right direction used as a local offset: the node's own frame turns it once more.
  overtake.set_local_position(side * overtake.right());
}

// Colliders tagged "Untagged" change the flag neither here nor on exit.
void KrNodeManager::on_trigger_enter(engine::Collider& other) {
  if (!other.object().compare_tag("Untagged")) CanSpawn = false;
}

void KrNodeManager::on_trigger_exit(engine::Collider& other) {
  if (!other.object().compare_tag("Untagged")) CanSpawn = true;
}

void KrNodeManager::draw_debug(engine::DebugDraw& draw) {
  const glm::vec3 here = transform().position();
  if (NextNode && drawline) draw.line(here, NextNode->transform().position(), {1, 1, 1});
  if (ConnectedNode.empty()) return;
  // The black sphere marks a junction even with drawline off; only the lines depend on that
  // switch.
  draw.wire_sphere(here, 3.0f, {0, 0, 0});
  if (!drawline) return;
  for (const auto& branch : ConnectedNode)
    if (branch) draw.line(here, branch->transform().position(), {1, 0, 0});
}

// ---- KrNodeSystem

void KrNodeSystem::tick() {
  for (const auto& node : nodelist) {
    // Tested inside the loop, so a path without nodes loads nothing. If the load yields the
    // default material, it is tried again for the next node; any other result is kept.
    if (NodeMat == engine::Material{}) NodeMat = load_material(world(), "Node/Trans");
    engine::Ref<engine::MeshRenderer>(node->get_component<engine::MeshRenderer>())->material = NodeMat;
  }
}

// ---- Node advance rule

std::optional<engine::Ref<KrNodeManager>> node_after(const KrNodeManager& reached, bool& optimizerandom,
                                                     engine::Random& random) {
  if (!reached.ConnectedNode.empty()) {
    std::size_t index = 0;
    if (optimizerandom) {
      // The upper bound has to be exclusive for the index to stay valid: three branches give 0, 1
      // or 2.
      index = static_cast<std::size_t>(random.range(0, static_cast<int>(reached.ConnectedNode.size())));
      optimizerandom = false;
    }
    return reached.ConnectedNode[index];
  }
  // Set before the NextNode test, so it is armed at the road's end too. Starting armed, the
  // sequence junction, junction, plain node, junction gives a random branch, the first branch,
  // NextNode, then a random branch again.
  optimizerandom = true;
  if (reached.NextNode) return reached.NextNode;
  return std::nullopt;
}

bool advance_target_node(engine::Component& follower, engine::Ref<KrNodeManager>& target, bool& optimizerandom,
                         bool cancel_calls_at_end) {
  if (auto next = node_after(*target, optimizerandom, follower.world().random())) {
    target = *next;
    return true;
  }
  // On this path target still names the last node, so a follower put back into use needs a new
  // one.
  if (cancel_calls_at_end) follower.cancel_invokes();
  follower.object().set_active(false);
  return false;
}
