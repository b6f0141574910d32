/*
 * Reuses a stock of dormant cars and bikes around the player. on_create fills the pools and,
 * unless the points are made by hand, turns road nodes into spawn points; on_start starts two
 * repeating attempts. ManageSpawnAI filters the usable points near the player into nearestspawn
 * and places at most one car. ManageSpawnBikes draws from that same list, so it places nothing
 * until a car attempt has filled it. Both position the vehicle, start the point's cool-down, hand
 * over the first target node and activate the vehicle last.
 */
#include "traffic/spawning.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "traffic/uct_math.h"
#include "traffic/vehicle_ai.h"

#include <algorithm>
#include <string_view>

REGISTER_COMPONENT(KrSpawnManager);
REGISTER_COMPONENT(SpawnerDisableAngent);
REGISTER_COMPONENT(DestroyAi);
REGISTER_COMPONENT(KrRegulateSpawnedAI);

namespace {

// The motorcycle kit is built on this one (it follows the same nodes), so the spawner knows a
// bike's controller by its two designer fields, the first target node and the pool distance,
// and hands them over through reflection, without depending on the motorcycle kit.
constexpr std::string_view target_field = "TargetNode", distance_field = "distanceapartplayer";

// Visits a component's fields: notes which of the two are there, and with `assign` writes them.
class BikeHandover final : public engine::FieldVisitor {
 public:
  BikeHandover(KrNodeManager* target, float pool_distance, bool assign)
      : target_(target), pool_distance_(pool_distance), assign_(assign) {}
  bool both_found() const { return target_found_ && distance_found_; }

  // The overload fixes the type as well as the name: an int field called distanceapartplayer would
  // end in an empty override below and not count as found.
  void field(const char* name, float& value) override {
    if (std::string_view(name) != distance_field) return;
    distance_found_ = true;
    if (assign_) value = pool_distance_;
  }
  // The target field may name the node or its object (or transform).
  void reference(const char* name, engine::RefSlot& slot) override {
    if (std::string_view(name) != target_field) return;
    target_found_ = true;
    if (!assign_) return;
    // With no target, or when the slot refuses it, the slot is cleared, so a reused bike does not
    // keep the node of its last trip.
    const bool assigned =
        target_ && (slot.targets_component() ? slot.assign_component(target_) : slot.assign_object(&target_->object()));
    if (!assigned) slot.clear();
  }
  void field(const char*, bool&) override {}
  void field(const char*, int&) override {}
  void field(const char*, std::string&) override {}
  void field(const char*, glm::vec2&) override {}
  void field(const char*, glm::vec3&) override {}
  void field(const char*, glm::vec4&) override {}
  void field(const char*, glm::quat&) override {}
  void enumeration(const char*, int&, std::span<const std::string_view>) override {}
  void list(const char*, engine::ListSlot&) override {}
  void record(const char*, engine::RecordSlot&) override {}

 private:
  KrNodeManager* target_;
  float pool_distance_;
  bool assign_;
  bool target_found_ = false, distance_found_ = false;
};

// Without a controller on the bike the attempt fails here, as with any missing component.
void hand_over_to_bike(engine::SceneObject& bike, KrNodeManager* target, float pool_distance) {
  for (const auto& c : bike.components()) {
    if (!c->alive()) continue;
    // The first pass only looks, so a component with just one of the two fields stays unchanged.
    // Writing waits for a second pass, and the first living component with both fields ends the
    // search.
    BikeHandover probe(target, pool_distance, false);
    c->reflect(probe);
    if (!probe.both_found()) continue;
    BikeHandover handover(target, pool_distance, true);
    c->reflect(handover);
    return;
  }
  // The throw leaves ManageSpawnBikes before set_active, so the bike stays dormant, although it
  // has been moved and the point is already cooling down.
  throw engine::NullReference("UL_MotorCycleController");
}

}  // namespace

// ---- Creation: pools and generated spawn points

void KrSpawnManager::on_create() {
  for (KrTrafficLghtCtrl* light : world().find_components<KrTrafficLghtCtrl>()) light->DistApartLastVeh = LastvehDispart;
  // The container must exist before fill_pool, which dereferences it as the parent of each copy.
  if (!Pvehicles) Pvehicles = &world().create_object("AI");
  SpawnedVeh = ObjectList{};
  fill_pool(SpawnedVeh, vehicles, MaxAllowedVehicles);
  numofveh = static_cast<int>(SpawnedVeh.size());
  if (!MotorBikes.empty()) {
    if (!Pvehicles) Pvehicles = &world().create_object("AI");
    SpawnedBikes = ObjectList{};
    fill_pool(SpawnedBikes, MotorBikes, MaxNumberOfSpwanedBikes);
    numofbikes = static_cast<int>(SpawnedBikes.size());
  }
  if (_spawntype == SpawnType::ManuallyGenerated) {
    spawnpoints = SpawnPointList{};
    for (KrGateWaySpawnSetup* point : world().find_components<KrGateWaySpawnSetup>()) spawnpoints.emplace_back(point);
    return;
  }
  generate_spawn_points();
}

// Copies of random templates at the origin under the container, each made dormant at once. Without
// templates the pool stays empty.
void KrSpawnManager::fill_pool(ObjectList& pool, const ObjectList& templates, int count) {
  if (templates.empty()) return;
  for (int i = 0; i < count; ++i) {
    // The upper end is used as exclusive: four templates give an index from 0 to 3. The member is
    // scratch space, and ManageSpawnAI reuses it as an index into the pool.
    vehicleindex = world().random().range(0, static_cast<int>(templates.size()));
    engine::SceneObject& copy =
        engine::instantiate(*templates[vehicleindex], glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &*Pvehicles);
    pool.emplace_back(&copy);
    // Being dormant is what marks an entry as free: both attempts turn down a vehicle whose
    // active_self is true.
    copy.set_active(false);
  }
}

// Every candidate goes to layer 2; the ones whose road goes on for two more nodes without a
// junction become spawn points with a trigger cage.
void KrSpawnManager::generate_spawn_points() {
  if (IntegratedEasyRoad3) {
    gateWays = engine::List<engine::Ref<KrGateWay>>{};
    for (KrGateWay* gateway : world().find_components<KrGateWay>()) gateWays.emplace_back(gateway);
    // When the scene has no KrGateWay, Spawnobjects keeps what it already held, and those objects
    // become the candidates.
    if (!gateWays.empty()) {
      Spawnobjects = ObjectList{};
      for (const auto& gateway : gateWays) Spawnobjects.emplace_back(&gateway->object());
    }
  } else {
    Spawnobjects = ObjectList{};
    for (engine::SceneObject* node : world().find_all_with_tag("Nodes")) Spawnobjects.emplace_back(node);
  }
  for (const auto& candidate : Spawnobjects) {
    engine::SceneObject& object = *candidate;
    object.set_layer(engine::ignore_raycast_layer);
    // The node is dereferenced before any test, so each candidate must carry a KrNodeManager.
    const KrNodeManager& node = *engine::Ref<KrNodeManager>(object.get_component<KrNodeManager>());
    // On a road of nodes A, B, C that ends at C, only A passes: B's next node has no successor,
    // and C has no next node. A node with any ConnectedNode is passed over too.
    if (!node.NextNode || !node.ConnectedNode.empty() || !node.NextNode->NextNode) continue;
    auto& point = object.add_component<KrGateWaySpawnSetup>();
    point.UseQuickTool = false;
    point.TargetNode = node.NextNode;
    point.ConsiderVisibleMeshes = BasedOnVisibleSpawns;
    // cage_blocked chooses by the same GetCageType and sizes, so a new cage shape has to be added
    // in both places.
    if (GetCageType == CageType::cube) {
      auto& box = object.add_component<engine::BoxCollider>();
      box.is_trigger = true;
      box.size = BoxSize;
    } else {
      auto& sphere = object.add_component<engine::SphereCollider>();
      sphere.is_trigger = true;
      sphere.radius = CageSize;
    }
  }
}

void KrSpawnManager::on_start() {
  if (_spawntype == SpawnType::AutoGenerated) {
    spawnpoints = SpawnPointList{};
    for (KrGateWaySpawnSetup* point : world().find_components<KrGateWaySpawnSetup>()) spawnpoints.emplace_back(point);
  }
  player = world().find_with_tag("Player");
  invoke_repeating("ManageSpawnAI", SpawnStartTime, SpawnRate);
  // The extra 0.2 s makes the two attempts drift apart: with a SpawnRate of 1, cars are tried 0, 1
  // and 2 s after the start time and bikes 0, 1.2 and 2.4 s after it.
  invoke_repeating("ManageSpawnBikes", SpawnStartTime, SpawnRate + 0.2f);
}

// ---- The attempts

bool KrSpawnManager::cage_blocked(const KrGateWaySpawnSetup& point) {
  auto& physics = world().service<engine::PhysicsWorld>();
  const engine::Transform& at = point.transform();
  const std::vector<engine::Collider*> inside = GetCageType == CageType::cube
                                                    ? physics.overlap_box(at.position(), BoxSize, at.rotation())
                                                    : physics.overlap_sphere(at.position(), CageSize);
  // Only colliders with a rigid body block the point, so the road, static scenery and the cage's
  // own trigger do not count unless they have one.
  return std::any_of(inside.begin(), inside.end(), [](engine::Collider* c) { return c->attached_rigidbody(); });
}

// The vehicle must already stand on the point, because look_at turns it from its current position
// toward the target node. CopyRotation takes the target's local rotation instead.
void KrSpawnManager::orient(engine::SceneObject& vehicle, const KrGateWaySpawnSetup& point) const {
  const engine::Transform& target = point.TargetNode->transform();
  if (_startrotation == StartRotation::CopyRotation) vehicle.transform().set_local_rotation(target.local_rotation());
  else vehicle.transform().look_at(target.position());
}

void KrSpawnManager::start_cool_down(KrGateWaySpawnSetup& point) const {
  // For the next 5 seconds both attempts pass over this point, which keeps a second vehicle from
  // being put on top of the first.
  point.returnGateUpdate = true;
  point.start_routine(point.Cool(5.0f), "Cool");
}

void KrSpawnManager::ManageSpawnAI() {
  const glm::vec3 around = player->transform().position();
  // The list is rebuilt on each car attempt, even if no car is placed afterwards, because the
  // bikes choose from it too.
  nearestspawn = SpawnPointList{};
  for (const auto& entry : spawnpoints) {
    const KrGateWaySpawnSetup& point = *entry;
    if (UCTMath::CalculateVector3Distance(point.transform().position(), around) <
            NearestSpawnDistance * NearestSpawnDistance &&
        !point.neverspawn && point.CanSpawn && !point.returnGateUpdate)
      nearestspawn.push_back(entry);
  }
  if (nearestspawn.empty()) return;
  vehicleindex = world().random().range(0, static_cast<int>(SpawnedVeh.size()));
  spawnindex = world().random().range(0, static_cast<int>(nearestspawn.size()));
  // An empty pool has nothing to draw; a destroyed entry is skipped.
  if (SpawnedVeh.empty() || !SpawnedVeh[vehicleindex]) return;
  KrGateWaySpawnSetup& point = *nearestspawn[spawnindex];
  engine::SceneObject& car = *SpawnedVeh[vehicleindex];
  const bool blocked = AdvancedObstacleDetection && cage_blocked(point);
  // Each attempt draws one car and one point and does not try again. With 10 cars in the pool and
  // 7 of them driving, only 3 draws in 10 find a dormant one, so spawning slows as the pool
  // empties.
  if (blocked || car.active_self() || !point.CanSpawn || point.neverspawn) return;

  veh = &car;
  // A world position is passed as a local one, which agrees as long as the container sits at the
  // origin, unrotated and unscaled.
  car.transform().set_local_position(point.transform().position() + SpawnOffset);
  orient(car, point);
  start_cool_down(point);
  KrVehicleAI& ai = *engine::Ref<KrVehicleAI>(car.get_component<KrVehicleAI>());
  // Clears what the car kept from its last trip, such as its light, its trigger object and its
  // braking flags, and restores topspeed from backuptopspeed. This comes before set_active, so the
  // car wakes with the new state.
  ai.playerdist = 0;
  ai.TargetNode = point.TargetNode;
  ai.trafficlightctrl.reset();
  ai.TriggerObject.reset();
  ai.callsensor = ai.Stop = ai.Trafficlightbraking = ai.AngleBraking = false;
  ai.topspeed = ai.backuptopspeed;
  ai.Brakemul = 0;
  ai.returntriggerstay = ai.EnableAvoid = ai.CopySpeed = ai.alignwithroad = false;
  if (auto* body = car.get_component<engine::RigidBody>()) body->angular_drag = 5;
  car.set_active(true);
}

void KrSpawnManager::ManageSpawnBikes() {
  if (nearestspawn.empty() || SpawnedBikes.empty()) return;
  const int bike_index = world().random().range(0, static_cast<int>(SpawnedBikes.size()));
  const int point_index = world().random().range(0, static_cast<int>(nearestspawn.size()));
  if (!SpawnedBikes[bike_index]) return;  // destroyed: skipped
  engine::SceneObject& bike = *SpawnedBikes[bike_index];
  KrGateWaySpawnSetup& point = *nearestspawn[point_index];
  const bool blocked = AdvancedObstacleDetection && cage_blocked(point);
  const KrNodeManager* node = point.get_component<KrNodeManager>();
  if (blocked || bike.active_self() || !node || !node->NextNode) return;
  // nearestspawn dates from the last car attempt, and a car may have taken this point since, so
  // its flags are checked again; the distance to the player is not.
  if (!point.CanSpawn || point.returnGateUpdate || point.neverspawn) return;

  bike.transform().set_position(point.transform().position() + SpawnOffset);
  orient(bike, point);
  start_cool_down(point);
  hand_over_to_bike(bike, point.TargetNode.get(), BikeDistPoolDistance);
  bike.set_active(true);
}

// Destroyed entries count in neither number: a pool of 10 with one destroyed and 4 driving gives a
// size of 9 and 4 active.
PoolCount count_pool(const KrSpawnManager::ObjectList& pool) {
  PoolCount count;
  for (const auto& entry : pool) {
    if (!entry) continue;
    ++count.size;
    count.active += entry->active_self();
  }
  return count;
}

// ---- The small ones

void SpawnerDisableAngent::on_start() { spawnManager = get_component<KrSpawnManager>(); }

void SpawnerDisableAngent::tick() {
  if (!spawnManager) {
    engine::log_info("Manager Empty");
    return;
  }
  spawnManager->set_enabled(DisableSpawn);
}

void DestroyAi::on_trigger_enter(engine::Collider& other) {
  // The tag is read from the collider's own object, and that object is what gets destroyed, so the
  // tag has to sit where the collider is. A pooled car removed this way leaves an empty entry that
  // the spawn attempts skip.
  if (other.object().compare_tag("AIVehicle")) world().destroy(other.object());
}
