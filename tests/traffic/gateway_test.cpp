// Gateway spawn points deciding for themselves whether they may be used: traffic lights close them
// for good, the player seeing their marker from close by closes them for a while, a body in the
// cage holds them until it leaves or goes back to the pool, and a use holds them for the cool-down.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "traffic/gateways.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;

constexpr float frame = 0.02f;

struct Gateways : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  SceneObject& player = world.create_object("Bus");
  // Looks along +Z from 10 m south of the point, so the marker is on screen until turned away.
  SceneObject& camera = world.create_object("Camera");

  Gateways() {
    player.set_tag("Player");
    player.transform().set_position({0, 0, -10});
    camera.transform().set_position({0, 2, -10});
    camera.add_component<engine::Camera>();
  }

  // Three nodes north from `at`, each naming the next; the first carries the spawn point and its
  // marker, cage and node settings. `road_on` = false ends the road after the point's target.
  KrGateWaySpawnSetup& point(glm::vec3 at, bool road_on = true, const std::string& overtaking = "None",
                             float sensitivity = 40.0f, bool see_markers = true) {
    world.begin_batch();
    std::vector<KrNodeManager*> nodes;
    for (int i = 0; i < (road_on ? 3 : 2); ++i) {
      SceneObject& node = world.create_object("Node" + std::to_string(i));
      node.set_tag("Nodes");
      node.transform().set_position(at + glm::vec3(0, 0, 20.0f * static_cast<float>(i)));
      node.add_component<engine::MeshRenderer>();
      auto& manager = node.add_component<KrNodeManager>();
      manager.Sensitivity = sensitivity;
      manager.OverTakeType = overtaking;
      if (i > 0) nodes.back()->NextNode = &manager;
      nodes.push_back(&manager);
    }
    auto& cage = nodes[0]->object().add_component<engine::BoxCollider>();
    cage.is_trigger = true;
    cage.size = {2.5f, 2, 5};
    auto& p = nodes[0]->object().add_component<KrGateWaySpawnSetup>();
    p.TargetNode = nodes[1];
    p.ConsiderVisibleMeshes = see_markers;
    world.end_batch();
    return p;
  }

  KrTrafficLghtCtrl& light(glm::vec3 at) {
    SceneObject& zone = world.create_object("Light");
    zone.transform().set_position(at);
    auto& light = zone.add_component<KrTrafficLghtCtrl>();
    light.set_enabled(false);  // only its position counts here
    return light;
  }

  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / frame + 0.5f); i < n; ++i) world.run_frame(frame);
  }
  void look_away() { camera.transform().set_euler_angles({0, 180, 0}); }
  static bool usable(const KrGateWaySpawnSetup& p) { return p.CanSpawn && !p.neverspawn && !p.returnGateUpdate; }
};

// Sensitivity 40: a light 39.9 m away closes the point, one 40 m away (strictly not nearer) does not.
TEST_F(Gateways, ALightWithinTheNodesSensitivityClosesThePointWhateverThePlayerDoes) {
  light({39.9f, 0, 0});
  KrGateWaySpawnSetup& closed = point({0, 0, 0});
  light({140, 0, 60});
  KrGateWaySpawnSetup& open = point({100, 0, 60});
  EXPECT_EQ(closed.Sensitivity, 40.0f) << "taken from the node";
  EXPECT_TRUE(closed.neverspawn && closed.ClosedTrafficLight && !closed.CanSpawn);
  EXPECT_FALSE(open.neverspawn || open.ClosedTrafficLight);
  ASSERT_EQ(closed.Trafficlight.size(), 1u) << "the lights of the scene at its creation";

  look_away();
  run(1);
  EXPECT_FALSE(usable(closed)) << "unseen with the player near";
  EXPECT_TRUE(usable(open));
  player.transform().set_position({0, 0, -500});
  run(1);
  EXPECT_FALSE(usable(closed)) << "with the player far away";
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

TEST_F(Gateways, AMarkerOnScreenWithinTwoHundredMetresKeepsThePointClosed) {
  KrGateWaySpawnSetup& p = point({0, 0, 0});
  run(0.5);
  EXPECT_TRUE(p.neverspawn && !p.CanSpawn) << "seen from 10 m";
  look_away();
  run(0.1);
  EXPECT_TRUE(usable(p)) << "off screen";

  camera.transform().set_euler_angles({0, 0, 0});
  player.transform().set_position({0, 0, -199.9f});
  run(0.1);
  EXPECT_FALSE(usable(p)) << "seen, the player just inside 200 m";
  player.transform().set_position({0, 0, -200});
  run(0.1);
  EXPECT_TRUE(usable(p)) << "seen, the player 200 m away";
}

TEST_F(Gateways, WithoutTheVisibilityRuleASeenMarkerDoesNotMatter) {
  KrGateWaySpawnSetup& p = point({0, 0, 0}, true, "None", 40, false);
  run(0.5);
  EXPECT_TRUE(usable(p));
}

// The road ending after the target closes the point; the visibility rule lifts that mark again in
// the same update when it applies (unseen, player near).
TEST_F(Gateways, ARoadEndingAfterTheTargetClosesThePointUnlessTheVisibilityRuleReopensIt) {
  look_away();
  KrGateWaySpawnSetup& plain = point({0, 0, 0}, false, "None", 40, false);
  KrGateWaySpawnSetup& seen_rule = point({30, 0, 0}, false, "None", 40, true);
  run(0.1);
  EXPECT_TRUE(plain.neverspawn && !plain.CanSpawn);
  EXPECT_TRUE(usable(seen_rule));
}

TEST_F(Gateways, ABodyInTheCageHoldsThePointUntilItIsThirtyMetresAway) {
  look_away();
  KrGateWaySpawnSetup& p = point({0, 0, 0});
  run(0.1);
  SceneObject& car = world.create_object("Car");
  car.transform().set_position({0, 0.5f, 0});
  car.add_component<engine::RigidBody>().is_kinematic = true;
  car.add_component<engine::BoxCollider>();
  run(0.1);
  EXPECT_EQ(p.obj.get(), &car);
  EXPECT_FALSE(p.CanSpawn);

  car.transform().set_position({0, 0.5f, 29});
  run(4);
  EXPECT_FALSE(p.CanSpawn) << "29 m away: still held";
  car.transform().set_position({0, 0.5f, 31});
  run(3.1f);  // the distance check runs every 3 s
  EXPECT_FALSE(p.obj);
  EXPECT_TRUE(usable(p));
}

struct RecycledCase {
  const char* overtaking;
  bool freed;
};
void PrintTo(const RecycledCase& c, std::ostream* out) { *out << c.overtaking; }

class GatewayRecycled : public Gateways, public ::testing::WithParamInterface<RecycledCase> {};

// A vehicle in the cage that goes back to its pool frees the point at once, but only on roads
// without overtaking.
TEST_P(GatewayRecycled, FreesThePointOnlyWhereTheNodeHasNoOvertaking) {
  look_away();
  KrGateWaySpawnSetup& p = point({0, 0, 0}, true, GetParam().overtaking);
  SceneObject& car = world.create_object("Car");
  car.transform().set_position({0, 0.5f, 0});
  car.add_component<engine::RigidBody>().is_kinematic = true;
  car.add_component<engine::BoxCollider>();
  run(0.1);
  ASSERT_EQ(p.obj.get(), &car);
  car.set_active(false);
  run(0.1);
  EXPECT_EQ(p.CanSpawn, GetParam().freed);
  EXPECT_EQ(!p.obj, GetParam().freed);
}

INSTANTIATE_TEST_SUITE_P(Nodes, GatewayRecycled,
                         ::testing::Values(RecycledCase{"None", true}, RecycledCase{"Left", false},
                                           RecycledCase{"Right", false}),
                         [](const auto& info) { return std::string(info.param.overtaking); });

// A static collider has no body to remember: it closes the point, and neither the distance check
// nor recycling frees it; only the visibility rule does, once the player comes near unseen.
TEST_F(Gateways, AStaticColliderClosesThePointForTheVisibilityRuleToReopen) {
  look_away();
  player.transform().set_position({0, 0, -300});
  KrGateWaySpawnSetup& p = point({0, 0, 0});
  // The cage moves with a kinematic body onto a kerb stone, which makes a trigger pair of them.
  p.object().add_component<engine::RigidBody>().is_kinematic = true;
  SceneObject& stone = world.create_object("Kerb");
  stone.transform().set_position({0, 0, 60});
  stone.add_component<engine::BoxCollider>();
  run(0.1);
  ASSERT_TRUE(usable(p));
  p.object().transform().set_position({0, 0, 60});
  run(4);
  EXPECT_FALSE(p.obj) << "nothing to remember";
  EXPECT_FALSE(p.CanSpawn);

  player.transform().set_position({0, 0, -100});
  run(0.1);
  EXPECT_TRUE(usable(p));
}

// A player without a body (the on-foot character, say) is remembered by its own object.
TEST_F(Gateways, ThePlayerWithoutABodyIsRememberedByItsObject) {
  KrGateWaySpawnSetup& p = point({0, 0, 0});
  p.object().add_component<engine::RigidBody>().is_kinematic = true;
  player.add_component<engine::BoxCollider>();
  p.object().transform().set_position(player.transform().position());
  run(0.1);
  EXPECT_EQ(p.obj.get(), &player);
}

TEST_F(Gateways, TheCoolDownSuspendsTheStateUpdateAndEndsAfterItsTime) {
  KrGateWaySpawnSetup& p = point({0, 0, 0});
  look_away();
  run(0.1);
  ASSERT_TRUE(usable(p));
  p.returnGateUpdate = true;
  p.start_routine("Cool", 2.0f);
  camera.transform().set_euler_angles({0, 0, 0});
  run(1.9f);
  EXPECT_TRUE(p.returnGateUpdate);
  EXPECT_FALSE(p.neverspawn) << "seen, but the update waits";
  run(0.2f);
  EXPECT_FALSE(p.returnGateUpdate);
  run(0.1f);
  EXPECT_TRUE(p.neverspawn) << "the update runs again";
}

TEST_F(Gateways, APointWithoutANodeIsQuietlyNeverUsable) {
  SceneObject& bare = world.create_object("Bare");
  bare.add_component<engine::MeshRenderer>();
  KrGateWaySpawnSetup& p = bare.add_component<KrGateWaySpawnSetup>();
  look_away();
  run(4);
  EXPECT_FALSE(p.CanSpawn);
  EXPECT_TRUE(p.neverspawn);
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

TEST(GatewayManager, HidesTheSpawnPointDisplayInPlay) {
  engine::World world;
  auto& manager = world.create_object("Gateways").add_component<KrGateWayManager>();
  ASSERT_TRUE(manager.ShowSpawnPoint);
  world.run_frame(frame);
  EXPECT_FALSE(manager.ShowSpawnPoint);
}

}  // namespace
