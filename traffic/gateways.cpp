/*
 * Keeps each spawn point's verdict on whether a vehicle may be placed there in two flags:
 * neverspawn closes the point, CanSpawn says whether it is free. Creation closes points near
 * traffic lights, a body entering the cage takes the point, and tick or the repeated distance
 * check frees it again. late_tick applies the road's end and visibility, and finishes by forcing
 * CanSpawn to false while neverspawn stands.
 */
#include "traffic/gateways.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/debug_draw.h"
#include "engine/render/mesh_renderer.h"
#include "traffic/uct_math.h"

REGISTER_COMPONENT(KrGateWaySpawnSetup);
REGISTER_COMPONENT(KrGateWay);
REGISTER_COMPONENT(KrGateWayManager);

namespace {

// Both limits are squared, 40000 for 200 m and 900 for 30 m, because CalculateVector3Distance is
// compared with squares.
constexpr float visibility_radius_squared = 200.0f * 200.0f;
constexpr float release_distance_squared = 30.0f * 30.0f;

}  // namespace

KrNodeManager* KrGateWaySpawnSetup::usable_node() {
  KrNodeManager* node = get_component<KrNodeManager>();
  if (node && node->NextNode) return node;
  neverspawn = true;
  CanSpawn = false;
  return nullptr;
}

void KrGateWaySpawnSetup::on_create() {
  Trafficlight.clear();
  for (KrTrafficLghtCtrl* light : world().find_components<KrTrafficLghtCtrl>()) Trafficlight.emplace_back(light);
  if (const KrNodeManager* node = get_component<KrNodeManager>()) Sensitivity = node->Sensitivity;
  const glm::vec3 here = transform().position();
  for (const auto& light : Trafficlight) {
    // With a Sensitivity of 50 the limit is 2500, so a light 40 m away (1600) closes the point.
    // ClosedTrafficLight then switches off the visibility rule in late_tick, which could otherwise
    // lift neverspawn.
    if (UCTMath::CalculateVector3Distance(light->transform().position(), here) < Sensitivity * Sensitivity) {
      neverspawn = true;
      ClosedTrafficLight = true;
      CanSpawn = false;
    }
  }
  CanSpawn = !neverspawn;
  if (findplayer) playertransform = world().find_with_tag("Player");
}

void KrGateWaySpawnSetup::on_start() { invoke_repeating("CheckTriggerObjectDistance", 0.1f, 3.0f); }

void KrGateWaySpawnSetup::tick() {
  if (returnGateUpdate || neverspawn || !obj) return;
  const KrNodeManager* node = get_component<KrNodeManager>();
  if (!node) return;  // never usable
  // Where OverTakeType is anything else, the point waits for CheckTriggerObjectDistance.
  if (node->OverTakeType == "None" && !obj->live()) {
    CanSpawn = true;
    obj.reset();
  }
}

void KrGateWaySpawnSetup::late_tick() {
  if (returnGateUpdate) return;
  const KrNodeManager* node = usable_node();
  if (!node) return;
  // 1. The road ends right after the first target.
  if (!node->NextNode->NextNode) neverspawn = true;
  // 2. Seen from close by, or not. This may lift the mark of step 1 in the same update.
  if (!obj) {
    const bool near = UCTMath::CalculateVector3Distance(playertransform->transform().position(),
                                                        transform().position()) < visibility_radius_squared;
    const bool applies = !ClosedTrafficLight && ConsiderVisibleMeshes;
    if (near) {
      if (applies) {
        if (engine::Ref<engine::MeshRenderer>(get_component<engine::MeshRenderer>())->is_visible()) {
          neverspawn = true;
        } else {
          CanSpawn = true;
          neverspawn = false;
        }
      }
    } else if (applies && neverspawn) {
      // From 200 m on the marker counts as unseen, so a mark left by a closer view is lifted.
      CanSpawn = true;
      neverspawn = false;
    }
  }
  // 3.
  if (neverspawn) CanSpawn = false;
}

void KrGateWaySpawnSetup::on_trigger_enter(engine::Collider& other) {
  CanSpawn = false;
  // The body's object is stored, not the collider's, so the distance check follows the whole
  // vehicle even when a child collider entered.
  if (engine::RigidBody* body = other.attached_rigidbody()) obj = &body->object();
  else if (other.object().compare_tag("Player")) obj = &other.object();
}

void KrGateWaySpawnSetup::CheckTriggerObjectDistance() {
  if (!obj) return;
  if (UCTMath::CalculateVector3Distance(obj->transform().position(), transform().position()) >
      release_distance_squared) {
    CanSpawn = true;
    obj.reset();
  }
}

engine::Routine KrGateWaySpawnSetup::Cool(float seconds) {
  co_await engine::wait_seconds(seconds);
  returnGateUpdate = false;
}

void KrGateWaySpawnSetup::draw_debug(engine::DebugDraw& draw) {
  if (TargetNode) draw.wire_sphere(TargetNode->transform().position(), 6.0f, {1, 0, 0});
}

void KrGateWayManager::on_start() { ShowSpawnPoint = false; }
