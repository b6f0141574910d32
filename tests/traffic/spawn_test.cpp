// The spawn manager: pools built once under "AI", which spawn points an attempt may use, the
// clearance cage, the cool-down, what a placed car is given, generated spawn points, motorcycles,
// destroyed pool entries, and the switch and destroy zone beside it.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "traffic/parallel_steering.h"
#include "traffic/spawning.h"
#include "traffic/vehicle_ai.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <functional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;

// The simulated step, 50 frames to a second; the timings below are whole multiples of it, so 4.9 s
// is 245 frames.
constexpr float frame = 0.02f;

// A traffic motorcycle's controller as the spawner sees it: the component with these two fields.
class StandInBike : public engine::Component {
 public:
  COMPONENT(StandInBike)
  engine::Ref<engine::Transform> TargetNode;
  // Starts at 0, so the 420 read back in the motorcycle case can come only from the spawner.
  float distanceapartplayer = 0;
  FIELDS(TargetNode, distanceapartplayer)
};

// The members depend on their order: the two references are bound to objects that `world` creates,
// so `world` has to be constructed first. The log capture stands before the objects, so errors
// logged while they are set up count too.
struct Spawning : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  SceneObject& player = world.create_object("Bus");
  // Templates wait under a dormant root, as in the levels.
  SceneObject& templates = world.create_object("Templates");

  // The player tag is what makes the bus the point from which spawn distances are measured; it
  // stands at the origin, so a point's position doubles as its offset from the player.
  Spawning() {
    player.set_tag("Player");
    templates.set_active(false);
  }

  // A parked car template: a kinematic body with a solid box, and a traffic car controller that
  // is switched off, so that a placed car stays where it was put.
  SceneObject& car_template(const std::string& name) {
    SceneObject& car = world.create_object(name, &templates);
    car.set_tag("AIVehicle");
    car.add_component<engine::RigidBody>().is_kinematic = true;
    car.add_component<engine::BoxCollider>().size = {1.8f, 1.4f, 4.4f};
    car.add_component<KrVehicleAI>().set_enabled(false);
    return car;
  }

  // A road of three nodes from `at` along `heading`, 20 m apart; the first one a spawn point with
  // a cage, its target the second.
  KrGateWaySpawnSetup& spawn_point(glm::vec3 at, float heading = 0) {
    world.begin_batch();
    const glm::quat turn = engine::from_euler({0, heading, 0});
    std::vector<KrNodeManager*> nodes;
    // The nodes lie 0, 20 and 40 m along the heading, and all share its rotation. The last one
    // keeps an empty NextNode, so the road ends there.
    for (int i = 0; i < 3; ++i) {
      SceneObject& node = world.create_object("Node" + std::to_string(i));
      node.set_tag("Nodes");
      node.transform().set_position_and_rotation(at + turn * glm::vec3(0, 0, 20.0f * static_cast<float>(i)), turn);
      node.add_component<engine::MeshRenderer>();
      nodes.push_back(&node.add_component<KrNodeManager>());
      if (i > 0) nodes[i - 1]->NextNode = nodes[i];
    }
    SceneObject& first = nodes[0]->object();
    auto& cage = first.add_component<engine::BoxCollider>();
    cage.is_trigger = true;
    // A full size, so the trigger reaches 1.25 m to each side and 2.5 m ahead and behind. The bus
    // case further down relies on that 2.5 m.
    cage.size = {2.5f, 2, 5};
    auto& point = first.add_component<KrGateWaySpawnSetup>();
    point.TargetNode = nodes[1];
    world.end_batch();
    return point;
  }

  // Creates the manager inside a batch, so that what `configure` sets (templates, pool sizes,
  // cage) is in place when the pools are built. That happens before this returns, and callers read
  // SpawnedVeh straight away. Spawn points the manager should find have to exist by its first
  // frame; a later one is added to its list by hand.
  KrSpawnManager& manager(const std::function<void(KrSpawnManager&)>& configure = {}) {
    world.begin_batch();
    auto& m = world.create_object("TrafficSystem").add_component<KrSpawnManager>();
    // The clearance test is off unless a case asks for it, so that nearby bodies do not decide the
    // outcome. It is set before `configure` runs, which can therefore switch it back on.
    m.AdvancedObstacleDetection = false;
    if (configure) configure(m);
    world.end_batch();
    return m;
  }

  // Runs whole frames and calls `each` after every one, so a callback sees the state at the end of
  // a frame. Adding 0.5 rounds to the nearest count: without it, a quotient such as 69.99999 for
  // 1.4 s would be cut to 69 frames instead of 70.
  void run(float seconds, const std::function<void()>& each = {}) {
    for (int i = 0, n = static_cast<int>(seconds / frame + 0.5f); i < n; ++i) {
      world.run_frame(frame);
      if (each) each();
    }
  }
  // Counts error entries since the fixture was built, so a case that expects 0 also covers its own
  // set-up.
  int errors() const { return log.count(engine::LogLevel::error); }
};

TEST_F(Spawning, PoolsAreBuiltOnceAtCreationUnderARootNamedAI) {
  SceneObject& small = car_template("SmallCar");
  SceneObject& van = car_template("Van");
  SceneObject& bike = world.create_object("Bike", &templates);
  bike.add_component<engine::RigidBody>();
  auto& light = world.create_object("Light").add_component<KrTrafficLghtCtrl>();
  // Switched off, so that the distance checked below was written by the manager and the light's
  // own ticks play no part.
  light.set_enabled(false);
  spawn_point({0, 0, 20});
  KrSpawnManager& m = manager([&](KrSpawnManager& m) {
    m.vehicles = {&small, &van};
    m.MotorBikes = {&bike};
    // Differs from the ten cars, so a mix-up of the two pool sizes would show.
    m.MaxNumberOfSpwanedBikes = 4;
    m.LastvehDispart = 12;
  });

  EXPECT_EQ(light.DistApartLastVeh, 12);
  ASSERT_TRUE(m.Pvehicles);
  EXPECT_EQ(m.Pvehicles->name(), "AI");
  EXPECT_EQ(m.Pvehicles->parent(), nullptr);
  // No car limit was configured, so ten is the manager's default. The pool is already full
  // although no frame has run.
  ASSERT_EQ(m.SpawnedVeh.size(), 10u);
  ASSERT_EQ(m.SpawnedBikes.size(), 4u);
  EXPECT_EQ(m.numofveh, 10);
  EXPECT_EQ(m.numofbikes, 4);
  std::set<std::string> kinds;
  for (const auto& car : m.SpawnedVeh) {
    EXPECT_EQ(car->parent(), m.Pvehicles.get());
    EXPECT_FALSE(car->active_self());
    EXPECT_TRUE(car->get_component<KrVehicleAI>()->created()) << "created before going dormant";
    kinds.insert(car->name());
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"SmallCar", "Van"})) << "random templates";
  for (const auto& b : m.SpawnedBikes) EXPECT_EQ(b->name(), "Bike");

  // Attempts go on placing the cars; the pools keep their entries.
  const std::vector<engine::Ref<SceneObject>> pool(m.SpawnedVeh.begin(), m.SpawnedVeh.end());
  // A snapshot of the object count: an attempt that made a new car instead of waking a pooled one
  // would raise it.
  const std::size_t objects = world.objects().size();
  int placed = 0;
  // Switching a car off as soon as it appears returns it to the pool, so the pool cannot run dry.
  // What limits the count is the single point, which rests five seconds after each use; 20 s then
  // has room for about four placements, and the check asks for three.
  run(20, [&] {
    for (const auto& car : m.SpawnedVeh)
      if (car->active_self()) {
        ++placed;
        car->set_active(false);
      }
  });
  EXPECT_GE(placed, 3);
  // Compares the references in order, so replacing or reordering entries would fail even if the
  // number stayed at ten.
  EXPECT_EQ(std::vector<engine::Ref<SceneObject>>(m.SpawnedVeh.begin(), m.SpawnedVeh.end()), pool);
  EXPECT_EQ(world.objects().size(), objects);
  EXPECT_EQ(errors(), 0);
}

TEST_F(Spawning, AnAuthoredContainerIsUsedAndNoTemplatesMeanNoPoolsAndNoErrors) {
  SceneObject& container = world.create_object("AI");
  spawn_point({0, 0, 20});
  // Assigned before the batch ends, so the manager finds a container already set when it starts
  // and keeps it.
  KrSpawnManager& m = manager([&](KrSpawnManager& m) { m.Pvehicles = &container; });
  run(3);
  EXPECT_EQ(m.Pvehicles.get(), &container);
  EXPECT_TRUE(m.SpawnedVeh.empty());
  EXPECT_TRUE(m.SpawnedBikes.empty());
  EXPECT_EQ(m.nearestspawn.size(), 1u) << "the attempts ran";
  EXPECT_EQ(errors(), 0);
}

// The three flags are copied to the point's neverspawn, CanSpawn and returnGateUpdate. Each
// refusing row changes a single condition from a usable point, so a failure names the rule that
// broke.
struct EligibilityCase {
  const char* name;
  float distance;  // from the player, metres
  bool neverspawn, can_spawn, cooling;
  bool usable;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in messages instead
// of the raw bytes of the struct.
void PrintTo(const EligibilityCase& c, std::ostream* out) { *out << c.name; }

class SpawnEligibility : public Spawning, public ::testing::WithParamInterface<EligibilityCase> {};

// Strictly inside NearestSpawnDistance, not marked never, free and not cooling down.
TEST_P(SpawnEligibility, DecidesWhichPointsAnAttemptMayUse) {
  const EligibilityCase& c = GetParam();
  // A control point about 11 m from the bus that stays usable in every row. It shows that the
  // attempt ran, so a missing second point means it was refused.
  KrGateWaySpawnSetup& near = spawn_point({-5, 0, 10});
  // Placed on the x axis from the bus at the origin, so the distance is exactly the number in the
  // table, with no rounding at 300.
  KrGateWaySpawnSetup& p = spawn_point({c.distance, 0, 0}, 90);
  KrSpawnManager& m = manager();
  // The frame lets the manager collect its points. The flags are set after it and the attempt is
  // called by hand, so no other tick can change them in between.
  world.run_frame(frame);
  p.neverspawn = c.neverspawn;
  p.CanSpawn = c.can_spawn;
  p.returnGateUpdate = c.cooling;
  m.ManageSpawnAI();
  ASSERT_EQ(m.spawnpoints.size(), 2u);
  // The comparison depends on order: the control point was created first and is expected first.
  std::vector<const KrGateWaySpawnSetup*> expected{&near};
  if (c.usable) expected.push_back(&p);
  std::vector<const KrGateWaySpawnSetup*> found;
  for (const auto& point : m.nearestspawn) found.push_back(point.get());
  EXPECT_EQ(found, expected);
}

// The radius is 300 m and the bound is exclusive: 299.9 is used and exactly 300 is not. The
// refusing rows at 50 m are well inside it, so distance cannot be their reason.
INSTANTIATE_TEST_SUITE_P(
    Table, SpawnEligibility,
    ::testing::Values(EligibilityCase{"inside", 299.9f, false, true, false, true},
                      EligibilityCase{"exactly_at_the_radius", 300, false, true, false, false},
                      EligibilityCase{"marked_never", 50, true, true, false, false},
                      EligibilityCase{"occupied", 50, false, false, false, false},
                      EligibilityCase{"cooling_down", 50, false, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlacementCase {
  const char* name;
  KrSpawnManager::StartRotation rotation;
};
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class SpawnPlacement : public Spawning, public ::testing::WithParamInterface<PlacementCase> {};

// Dirties every field a previous life could leave behind, makes one attempt, and checks that the
// car has the values of a fresh one. A field added to the controller that must not survive reuse
// belongs in both lists.
TEST_P(SpawnPlacement, PlacesTheCarOnThePointResetAndFacingItsTarget) {
  SceneObject& saloon = car_template("Saloon");
  KrGateWaySpawnSetup& p = spawn_point({10, 0, 40}, 30);
  KrTrafficLghtCtrl& light = world.create_object("Light").add_component<KrTrafficLghtCtrl>();
  light.set_enabled(false);
  KrSpawnManager& m = manager([&](KrSpawnManager& m) {
    m.vehicles = {&saloon};
    // With a single entry, SpawnedVeh[0] is the car that must be chosen. Once it is live no car is
    // free, so later attempts cannot use the point again and restart the cool-down timed below.
    m.MaxAllowedVehicles = 1;
    m._startrotation = GetParam().rotation;
  });
  SceneObject& car = *m.SpawnedVeh[0];
  KrVehicleAI& ai = *car.get_component<KrVehicleAI>();
  // Left over from an earlier life.
  ai.playerdist = 999;
  ai.trafficlightctrl = &light;
  ai.TriggerObject = &player;
  ai.callsensor = ai.Stop = ai.Trafficlightbraking = ai.AngleBraking = true;
  ai.returntriggerstay = ai.EnableAvoid = ai.CopySpeed = ai.alignwithroad = true;
  ai.topspeed = 3;
  ai.Brakemul = 7;
  // A value away from the 5 expected later, so the check proves that placing the car writes the
  // drag.
  car.get_component<engine::RigidBody>()->angular_drag = 0.05f;

  world.run_frame(frame);
  m.ManageSpawnAI();  // before the car's own contacts can change anything
  ASSERT_TRUE(car.active_self());
  EXPECT_EQ(m.veh.get(), &car);
  // The offset is added in world axes and is not turned with the point, although the point has a
  // heading of 30 degrees.
  const glm::vec3 spot = p.transform().position() + m.SpawnOffset;
  EXPECT_LT(glm::distance(car.transform().local_position(), spot), 1e-4f);
  const engine::Transform& target = p.TargetNode->transform();
  // LookAt aims from the raised or shifted spot at the target's position, while CopyRotation takes
  // the target node's own heading. The two nearly agree on a straight road, so the expected
  // direction is worked out separately for each.
  const glm::vec3 facing = GetParam().rotation == KrSpawnManager::StartRotation::LookAt
                               ? glm::normalize(target.position() - spot)
                               : target.forward();
  // A dot product of unit vectors above 0.9999 allows an angle of about 0.8 degrees.
  EXPECT_GT(glm::dot(car.transform().forward(), facing), 0.9999f);
  EXPECT_EQ(ai.TargetNode.get(), p.TargetNode.get());
  EXPECT_EQ(ai.playerdist, 0);
  EXPECT_FALSE(ai.trafficlightctrl || ai.TriggerObject);
  EXPECT_FALSE(ai.callsensor || ai.Stop || ai.Trafficlightbraking || ai.AngleBraking);
  EXPECT_FALSE(ai.returntriggerstay || ai.EnableAvoid || ai.CopySpeed || ai.alignwithroad);
  // The 3 written above has to be replaced by the stored normal speed.
  EXPECT_EQ(ai.topspeed, ai.backuptopspeed);
  EXPECT_EQ(ai.Brakemul, 0);
  EXPECT_EQ(car.get_component<engine::RigidBody>()->angular_drag, 5);
  EXPECT_TRUE(p.returnGateUpdate);
  // Counted from the attempt, 4.9 s is still inside the five-second rest and 5.1 s is past it; the
  // margins keep the check off the exact frame on which it ends.
  run(4.9f);
  EXPECT_TRUE(p.returnGateUpdate);
  run(0.2f);
  EXPECT_FALSE(p.returnGateUpdate) << "cooled down";
}

INSTANTIATE_TEST_SUITE_P(Rotations, SpawnPlacement,
                         ::testing::Values(PlacementCase{"LookAt", KrSpawnManager::StartRotation::LookAt},
                                           PlacementCase{"CopyRotation", KrSpawnManager::StartRotation::CopyRotation}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each placed car goes back at once, so only the cool-down keeps the one point from being reused.
TEST_F(Spawning, APointIsNotUsedAgainWithinFiveSeconds) {
  SceneObject& saloon = car_template("Saloon");
  spawn_point({0, 0, 20});
  KrSpawnManager& m = manager([&](KrSpawnManager& m) {
    m.vehicles = {&saloon};
    m.MaxAllowedVehicles = 3;
  });
  std::vector<double> placed_at;
  run(23, [&] {
    for (const auto& car : m.SpawnedVeh)
      if (car->active_self()) {
        placed_at.push_back(world.time().now());
        car->set_active(false);
      }
  });
  // Five placements fit in 23 s when they are five seconds apart and the first comes after the
  // start delay: four gaps take at least 20 s.
  ASSERT_EQ(placed_at.size(), 5u);
  for (std::size_t i = 1; i < placed_at.size(); ++i) {
    EXPECT_GE(placed_at[i] - placed_at[i - 1], 5.0 - 1e-6);
    // The point may become free just after an attempt has passed it over, so it can wait up to one
    // more SpawnRate, plus a frame of granularity.
    EXPECT_LE(placed_at[i] - placed_at[i - 1], 5.0 + m.SpawnRate + frame);
  }
}

TEST_F(Spawning, AnActiveCarIsNeverMoved) {
  SceneObject& saloon = car_template("Saloon");
  KrGateWaySpawnSetup& p = spawn_point({0, 0, 20});
  KrSpawnManager& m = manager([&](KrSpawnManager& m) {
    m.vehicles = {&saloon};
    m.MaxAllowedVehicles = 1;
  });
  SceneObject& car = *m.SpawnedVeh[0];
  // The one pool entry is put into use by hand. Its body is kinematic and its controller is off,
  // so only the spawner could move it, which is why the position can be compared exactly.
  car.transform().set_position({50, 0, 50});
  car.set_active(true);
  run(4);
  EXPECT_EQ(car.transform().position(), glm::vec3(50, 0, 50));
  // An attempt that finds no free car must leave the point untouched; otherwise a busy pool would
  // use up cool-downs for nothing.
  EXPECT_FALSE(p.returnGateUpdate);
  EXPECT_TRUE(p.CanSpawn);
}

struct CageCase {
  const char* name;
  KrSpawnManager::CageType cage;
  float point_heading;
  glm::vec3 offset;  // of the other collider from the point, in world axes
  // `none` leaves a bare collider, which the physics treats as static.
  enum Body { none, kinematic, dynamic } body;
  bool blocked;
};
void PrintTo(const CageCase& c, std::ostream* out) { *out << c.name; }

class SpawnCage : public Spawning, public ::testing::WithParamInterface<CageCase> {};

// BoxSize (1, 1, 2) gives a box of ±1, ±1, ±2 m turned like the point; CageSize 5 a sphere.
// Anything with a body counts (the bus, a parked traffic car); static colliders do not.
TEST_P(SpawnCage, ABodyInsideTheCageBlocksThePoint) {
  const CageCase& c = GetParam();
  KrGateWaySpawnSetup& p = spawn_point({0, 0, 0}, c.point_heading);
  KrSpawnManager& m = manager([&](KrSpawnManager& m) {
    m.GetCageType = c.cage;
    m.BoxSize = {1, 1, 2};
    m.CageSize = 5;
  });
  SceneObject& other = world.create_object("Other");
  other.transform().set_position(c.offset);
  // A cube of 0.2 m reaches 0.1 m from its centre, so a body at 1.8 m spans 1.7 to 1.9 and one at
  // 2.3 m starts at 2.2, beyond the 2 m limit.
  other.add_component<engine::BoxCollider>().size = glm::vec3(0.2f);
  if (c.body != CageCase::none) {
    auto& body = other.add_component<engine::RigidBody>();
    body.is_kinematic = c.body == CageCase::kinematic;
    body.use_gravity = false;
  }
  EXPECT_EQ(m.cage_blocked(p), c.blocked);
}

using Cage = KrSpawnManager::CageType;
INSTANTIATE_TEST_SUITE_P(
    Table, SpawnCage,
    ::testing::Values(CageCase{"box_body_ahead", Cage::cube, 0, {0, 0, 1.8f}, CageCase::dynamic, true},
                      CageCase{"box_body_beyond", Cage::cube, 0, {0, 0, 2.3f}, CageCase::dynamic, false},
                      CageCase{"box_turned_with_the_point", Cage::cube, 90, {1.8f, 0, 0}, CageCase::kinematic, true},
                      CageCase{"box_turned_side", Cage::cube, 90, {0, 0, 1.8f}, CageCase::kinematic, false},
                      CageCase{"box_static_collider", Cage::cube, 0, {0, 0, 0.5f}, CageCase::none, false},
                      CageCase{"sphere_body_inside", Cage::sphere, 0, {3.5f, 0, 3}, CageCase::dynamic, true},
                      CageCase{"sphere_body_outside", Cage::sphere, 0, {4, 0, 3.5f}, CageCase::dynamic, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Spawning, TheBusInTheCageKeepsTrafficOffThePoint) {
  SceneObject& saloon = car_template("Saloon");
  spawn_point({0, 0, 0});
  KrSpawnManager& m = manager([&](KrSpawnManager& m) {
    m.vehicles = {&saloon};
    m.AdvancedObstacleDetection = true;
    // The clearance test takes these as half extents, so the cage reaches 5 m ahead of the point,
    // twice as far as the trigger of 2.5 m.
    m.BoxSize = {2.5f, 2, 5};
  });
  // Standing just outside the point's own trigger, so only the clearance test can see it.
  auto& body = player.add_component<engine::RigidBody>();
  body.is_kinematic = true;
  player.add_component<engine::BoxCollider>().size = {2.5f, 2.6f, 1};
  // The bus is 1 m deep, so it covers z from 3.5 to 4.5: past the trigger's 2.5 and inside the
  // cage's 5.
  player.transform().set_position({0, 1, 4});
  run(5);
  for (const auto& car : m.SpawnedVeh) EXPECT_FALSE(car->active_self());
  // Now it covers 11.5 to 12.5 and the cage is empty. Traffic appearing within the next second
  // shows that the bus alone was holding it back.
  player.transform().set_position({0, 1, 12});
  run(1);
  // The pool holds ten cars, but the single point starts its cool-down after the first, so exactly
  // one is live.
  EXPECT_EQ(count_pool(m.SpawnedVeh).active, 1);
}

// Entries destroyed by a destroy zone are skipped: no fault, no new car, the others go on.
TEST_F(Spawning, CarsDestroyedByAZoneLeaveTheirEntriesToBeSkipped) {
  SceneObject& saloon = car_template("Saloon");
  KrGateWaySpawnSetup& deadly = spawn_point({0, 0, 20});
  // A destroyed car leaves the point closed with nothing to wait for; the visibility rule (near
  // and unseen) opens it again.
  deadly.ConsiderVisibleMeshes = true;
  SceneObject& zone = world.create_object("Zone");
  zone.transform().set_position(deadly.transform().position());
  auto& box = zone.add_component<engine::BoxCollider>();
  box.is_trigger = true;
  // Reaches 3 m from the point in each direction, so a car is inside the zone from the moment it
  // is placed.
  box.size = glm::vec3(6.0f);
  zone.add_component<DestroyAi>();
  KrSpawnManager& m = manager([&](KrSpawnManager& m) {
    m.vehicles = {&saloon};
    m.MaxAllowedVehicles = 3;
  });
  // Three cars at one point need two cool-downs between them, which leaves plenty of the 30 s for
  // the point to be reopened.
  run(30);
  EXPECT_EQ(m.SpawnedVeh.size(), 3u);
  // The entries remain in the list as empty references: its length stays 3, while count_pool
  // counts the living ones and gets 0.
  EXPECT_EQ(count_pool(m.SpawnedVeh).size, 0) << "every car driven into the zone";
  EXPECT_EQ(errors(), 0);

  // A fresh point elsewhere is used by nothing: the pool is gone.
  KrGateWaySpawnSetup& other = spawn_point({40, 0, 20});
  // The manager gathered its points earlier, so one created now has to be added to its list by
  // hand.
  m.spawnpoints.emplace_back(&other);
  run(3);
  EXPECT_FALSE(other.returnGateUpdate);
  EXPECT_EQ(errors(), 0);
}

// The three objects differ in nothing but their tag and name, so the tag is what decides. They all
// start at the origin, inside the zone.
TEST(DestroyZone, DestroysOnlyTrafficCars) {
  engine::World world;
  SceneObject& zone = world.create_object("Zone");
  auto& box = zone.add_component<engine::BoxCollider>();
  box.is_trigger = true;
  box.size = glm::vec3(10.0f);
  zone.add_component<DestroyAi>();
  // These references turn false when their object is destroyed, so they can still be asked
  // afterwards; a plain pointer could not.
  std::vector<engine::Ref<SceneObject>> entering;
  for (const char* tag : {"AIVehicle", "Player", "AIBike"}) {
    SceneObject& o = world.create_object(tag);
    o.set_tag(tag);
    // Without gravity the bodies stay inside the zone while the overlap is reported.
    o.add_component<engine::RigidBody>().use_gravity = false;
    o.add_component<engine::BoxCollider>();
    entering.emplace_back(&o);
  }
  world.run_frame(frame);
  world.run_frame(frame);
  // The indices follow the tag list above: 0 is the traffic car, 1 the bus and 2 the motorcycle.
  EXPECT_FALSE(entering[0]);
  EXPECT_TRUE(entering[1] && entering[2]);
}

// Generated spawn points: only on nodes whose road goes on for two nodes without a junction;
// every candidate moves to layer 2.
struct GeneratedCase {
  const char* name;
  KrSpawnManager::CageType cage;
  bool from_gateways;  // IntegratedEasyRoad3: the KrGateWay markers are the candidates
};
void PrintTo(const GeneratedCase& c, std::ostream* out) { *out << c.name; }

class GeneratedPoints : public Spawning, public ::testing::WithParamInterface<GeneratedCase> {};

// Of the five nodes only a (b, c follow) and b (c, d follow) qualify. c has just d after it, d has
// nothing, and j has two nodes ahead but also a branch. Being the end of a branch, as c is, does
// not spoil the road for a or b.
TEST_P(GeneratedPoints, GoOnNodesWithTwoMoreNodesOfRoad) {
  const GeneratedCase& c = GetParam();
  // a → b → c → d, and a junction j (→ a, branches to c) before them.
  world.begin_batch();
  std::vector<KrNodeManager*> n;
  for (const char* name : {"a", "b", "c", "d", "j"}) {
    SceneObject& node = world.create_object(name);
    node.set_tag("Nodes");
    // n.size() is read before the node is added, so the nodes stand at z = 0, 20, 40, 60 and 80.
    node.transform().set_position({0, 0, 20.0f * static_cast<float>(n.size())});
    node.add_component<engine::MeshRenderer>();
    n.push_back(&node.add_component<KrNodeManager>());
    if (c.from_gateways) node.add_component<KrGateWay>();
  }
  for (int i = 0; i < 3; ++i) n[i]->NextNode = n[i + 1];
  n[4]->NextNode = n[0];
  n[4]->ConnectedNode = {n[2]};
  world.end_batch();
  KrSpawnManager& m = manager([&](KrSpawnManager& m) {
    m._spawntype = KrSpawnManager::SpawnType::AutoGenerated;
    m.IntegratedEasyRoad3 = c.from_gateways;
    m.GetCageType = c.cage;
    m.BoxSize = {2.5f, 2, 5};
    m.CageSize = 4;
    m.BasedOnVisibleSpawns = false;
  });
  world.run_frame(frame);

  // All candidates are listed, including the three that get no point.
  EXPECT_EQ(m.Spawnobjects.size(), 5u);
  std::vector<std::string> with_points;
  for (KrNodeManager* node : n) {
    SceneObject& o = node->object();
    // Checked before the nodes without a point are skipped, because the layer change applies to
    // them too.
    EXPECT_EQ(o.layer(), 2) << o.name();
    auto* point = o.get_component<KrGateWaySpawnSetup>();
    if (!point) continue;
    with_points.push_back(o.name());
    EXPECT_FALSE(point->UseQuickTool);
    EXPECT_EQ(point->TargetNode.get(), node->NextNode.get());
    EXPECT_FALSE(point->ConsiderVisibleMeshes);
    if (c.cage == KrSpawnManager::CageType::cube) {
      auto* box = o.get_component<engine::BoxCollider>();
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->is_trigger);
      // BoxSize becomes the full size of the trigger here, whereas cage_blocked reads the same
      // numbers as half extents. Changing one use does not change the other.
      EXPECT_EQ(box->size, glm::vec3(2.5f, 2, 5));
    } else {
      auto* sphere = o.get_component<engine::SphereCollider>();
      ASSERT_NE(sphere, nullptr);
      EXPECT_TRUE(sphere->is_trigger);
      EXPECT_EQ(sphere->radius, 4);
    }
  }
  EXPECT_EQ(with_points, (std::vector<std::string>{"a", "b"}));
  // The count matches the generated points, so they must be made before the manager collects its
  // list.
  ASSERT_EQ(m.spawnpoints.size(), 2u) << "collected before the first frame";
}

INSTANTIATE_TEST_SUITE_P(Table, GeneratedPoints,
                         ::testing::Values(GeneratedCase{"tagged_nodes_box", KrSpawnManager::CageType::cube, false},
                                           GeneratedCase{"tagged_nodes_sphere", KrSpawnManager::CageType::sphere, false},
                                           GeneratedCase{"gateway_markers", KrSpawnManager::CageType::cube, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Spawning, AMotorcycleIsPlacedAndGivenItsTargetAndPoolDistance) {
  KrGateWaySpawnSetup& p = spawn_point({0, 0, 30});
  KrSpawnManager& m = manager([](KrSpawnManager& m) { m.BikeDistPoolDistance = 420; });
  SceneObject& bike = world.create_object("Bike");
  auto& controller = bike.add_component<StandInBike>();
  bike.set_active(false);
  m.SpawnedBikes = {&bike};
  // 1.4 s is 70 frames and the further 0.2 s brings it to 80, so the first attempt has to fall
  // between the two.
  run(1.4f);
  EXPECT_FALSE(bike.active_self()) << "not before SpawnStartTime";
  run(0.2f);
  ASSERT_TRUE(bike.active_self());
  EXPECT_LT(glm::distance(bike.transform().position(), p.transform().position() + m.SpawnOffset), 1e-4f);
  // A motorcycle receives the target's transform, unlike a car, which receives the node component
  // itself.
  EXPECT_EQ(controller.TargetNode.get(), &p.TargetNode->transform());
  EXPECT_EQ(controller.distanceapartplayer, 420);
  EXPECT_TRUE(p.returnGateUpdate);
  EXPECT_EQ(errors(), 0);
}

// The controller is looked up before the bike is switched on, so a failed lookup leaves the entry
// dormant instead of putting an undriven bike on the road.
TEST_F(Spawning, ABikeWithoutAControllerEndsTheAttemptBeforeItGoesLive) {
  spawn_point({0, 0, 30});
  KrSpawnManager& m = manager();
  SceneObject& bike = world.create_object("NotABike");
  bike.set_active(false);
  m.SpawnedBikes = {&bike};
  run(1.6f);
  EXPECT_FALSE(bike.active_self());
  EXPECT_TRUE(log.contains("null reference: UL_MotorCycleController in KrSpawnManager.ManageSpawnBikes"));
}

TEST_F(Spawning, WithoutMotorcycleTemplatesTheBikeAttemptsDoNothing) {
  KrGateWaySpawnSetup& p = spawn_point({0, 0, 30});
  KrSpawnManager& m = manager();
  // Twice the time the first bike attempt needs, so attempts do run and find an empty pool. The
  // point must not start a cool-down for them.
  run(3);
  EXPECT_TRUE(m.SpawnedBikes.empty());
  EXPECT_FALSE(p.returnGateUpdate);
  EXPECT_EQ(errors(), 0);
}

// The flag is copied to the manager's enabled state as it stands: the initial false switches the
// manager off and true switches it on. Code that sets DisableSpawn has to reckon with that
// direction.
TEST_F(Spawning, TheSwitchSetsTheManagersEnabledFlagToDisableSpawn) {
  spawn_point({0, 0, 30});
  KrSpawnManager& m = manager();
  auto& agent = m.object().add_component<SpawnerDisableAngent>();
  world.run_frame(frame);
  EXPECT_EQ(agent.spawnManager.get(), &m);
  EXPECT_FALSE(m.enabled());
  agent.DisableSpawn = true;
  world.run_frame(frame);
  EXPECT_TRUE(m.enabled());

  // This object carries no manager, so the lookup finds nothing, and the switch logs a message and
  // leaves its reference empty.
  auto& lonely = world.create_object("Lonely").add_component<SpawnerDisableAngent>();
  world.run_frame(frame);
  EXPECT_FALSE(lonely.spawnManager);
  EXPECT_TRUE(log.contains("Manager Empty"));
}

// The parallel pass steers the pool first, in pool order, then the cars placed by hand; the
// templates are left out.
TEST_F(Spawning, TheParallelPassListsThePoolFirst) {
  SceneObject& saloon = car_template("Saloon");
  SceneObject& placed = world.create_object("PlacedCar");
  placed.add_component<engine::RigidBody>().is_kinematic = true;
  placed.add_component<KrVehicleAI>().set_enabled(false);
  spawn_point({0, 0, 30});
  KrSpawnManager& m = manager([&](KrSpawnManager& m) {
    m.vehicles = {&saloon};
    m.MaxAllowedVehicles = 3;
  });
  // Added after the manager, so the pool is already complete when the pass makes its list on its
  // first frame.
  auto& pass = world.create_object("Pass").add_component<Kr_AI_Multi_thread>();
  world.run_frame(frame);
  EXPECT_EQ(pass.spawnmanager.get(), &m);
  std::vector<SceneObject*> expected;
  for (const auto& car : m.SpawnedVeh) expected.push_back(car.get());
  expected.push_back(&placed);
  std::vector<SceneObject*> listed;
  for (const auto& car : pass.vehicleslist) listed.push_back(car.get());
  EXPECT_EQ(listed, expected);
}

}  // namespace
