// Nodes at run time: the overtaking side and node of a path's nodes, the spawn flag kept by the
// node trigger, and the path's node display.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "traffic/waypoints.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::SceneObject;
using engine::World;
using Method = KrNodeSystem::OverTakeMethod;

constexpr float frame = 0.02f;

// A path turned 30° with one node turned a further 90°, so that the node's right and the world's differ.
struct Path : ::testing::Test {
  // Members are built in this order: the path object has to exist before the node that takes it as
  // parent.
  World world;
  SceneObject& path_object = world.create_object("Path");
  KrNodeSystem& path = path_object.add_component<KrNodeSystem>();
  SceneObject& node_object = world.create_object("Node0", &path_object);
  KrNodeManager& node = node_object.add_component<KrNodeManager>();

  // Both turns are about the vertical axis, so the node faces 30 + 90 = 120° in the world. With no
  // turn at all, world right and local right would be equal and a mix-up between them would pass.
  Path() {
    path_object.transform().set_euler_angles({0, 30, 0});
    node_object.transform().set_local_position({5, 0, 40});
    node_object.transform().set_local_euler_angles({0, 90, 0});
  }
  void run(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.run_frame(frame);
  }
  // Where the placement rule puts the overtaking node: its world right, used as a local offset.
  glm::vec3 expected_local(float side) const { return side * engine::right(node_object.transform().rotation()); }
};

// One method and its outcome. The sign of side picks the direction along the right vector and its
// size is the distance, so Left is -20 and Right is 20.
struct SideCase {
  const char* name;
  Method method;
  const char* type;
  float side;  // 0: no overtaking node
};

class OvertakingSide : public Path, public ::testing::WithParamInterface<SideCase> {};

TEST_P(OvertakingSide, FollowsThePathsMethod) {
  const SideCase& c = GetParam();
  path.GetOverTakeMethod = c.method;
  // A stale value, so that the type seen after the frame must have been written from the path's
  // method. This holds for None too, which writes "None" when it is set before the first frame.
  node.OverTakeType = "something else";
  run();

  EXPECT_EQ(node.OverTakeType, c.type);
  if (c.side == 0.0f) {
    // None must not merely leave the reference empty: no child may be created under the node
    // either.
    EXPECT_FALSE(node.OverTakeNode);
    EXPECT_TRUE(node_object.children().empty());
    return;
  }
  // Stops the test here if no node was made, because the lines below go through the reference.
  ASSERT_TRUE(node.OverTakeNode);
  EXPECT_EQ(node.OverTakeNode->name(), "OvertakeNode");
  EXPECT_EQ(node.OverTakeNode->parent(), &node_object);
  EXPECT_TRUE(engine::vectors_equal(node.OverTakeNode->transform().local_position(), expected_local(c.side)))
      << "local position " << node.OverTakeNode->transform().local_position().x << ", "
      << node.OverTakeNode->transform().local_position().z;
}

INSTANTIATE_TEST_SUITE_P(Methods, OvertakingSide,
                         ::testing::Values(SideCase{"Left", Method::Left, "Left", -20.0f},
                                           SideCase{"Right", Method::Right, "Right", 20.0f},
                                           SideCase{"None", Method::None, "None", 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first frame places the node at -20 along the right vector and the second must bring it to
// +20, so side and position are worked out again after the first placement.
TEST_F(Path, SwitchingLeftToRightInPlayMovesTheNodeAtTheNextLateTick) {
  path.GetOverTakeMethod = Method::Left;
  run();
  path.GetOverTakeMethod = Method::Right;
  run();
  EXPECT_EQ(node.OverTakeType, "Right");
  EXPECT_TRUE(engine::vectors_equal(node.OverTakeNode->transform().local_position(), expected_local(20.0f)));
}

TEST_F(Path, SwitchingToNoneInPlayLeavesTheNodeAsItWas) {
  path.GetOverTakeMethod = Method::Right;
  run();
  // Unlike None from the start, a later None writes nothing: the type stays "Right" and the node
  // stays at +20. Three frames are run so that a delayed change would show too.
  path.GetOverTakeMethod = Method::None;
  run(3);
  EXPECT_EQ(node.OverTakeType, "Right");
  ASSERT_TRUE(node.OverTakeNode);
  EXPECT_TRUE(engine::vectors_equal(node.OverTakeNode->transform().local_position(), expected_local(20.0f)));
}

// An overtaking node that is already assigned is used as it is, without creating "OvertakeNode";
// the child count of 1 shows this. Only its local position is overwritten.
TEST_F(Path, ADesignersOvertakingNodeIsKeptAndPlaced) {
  SceneObject& authored = world.create_object("Mine", &node_object);
  node.OverTakeNode = authored;
  path.GetOverTakeMethod = Method::Left;
  run();
  EXPECT_EQ(node.OverTakeNode.get(), &authored);
  EXPECT_EQ(node_object.children().size(), 1u);
  EXPECT_TRUE(engine::vectors_equal(authored.transform().local_position(), expected_local(-20.0f)));
}

TEST(NodeWithoutPath, KeepsTheDesignersSideAndNodeUntouched) {
  World world;
  // Two ways to have no path: no parent at all, and a parent that carries no KrNodeSystem. Neither
  // may raise an error.
  for (bool at_root : {true, false}) {
    SceneObject* parent = at_root ? nullptr : &world.create_object("plain parent");
    SceneObject& n = world.create_object("Node", parent);
    KrNodeManager& node = n.add_component<KrNodeManager>();
    SceneObject& overtake = world.create_object("OvertakeNode", &n);
    // An arbitrary offset that the placement rule would overwrite. It is compared exactly below,
    // since nothing should write to it.
    overtake.transform().set_local_position({1, 2, 3});
    node.OverTakeType = "Left";
    node.OverTakeNode = overtake;
    // Opened anew in each round, so the count covers that round's frame alone.
    engine::LogCapture log;
    world.run_frame(frame);
    EXPECT_EQ(node.OverTakeType, "Left");
    EXPECT_EQ(overtake.transform().local_position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(log.count(engine::LogLevel::error), 0);
  }
}

struct TriggerCase {
  const char* tag;
  bool clears;
};

class NodeTrigger : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(NodeTrigger, TaggedCollidersClearCanSpawnUntilTheFirstExit) {
  World world;
  KrNodeManager& node = world.create_object("Node").add_component<KrNodeManager>();
  // Lets the node's first frame pass before the callbacks are called by hand, so that start-up
  // work cannot mix with their effect on CanSpawn.
  world.run_frame(frame);
  // Makes a collider whose object carries the tag under test. The callbacks receive it directly,
  // so the result depends on the tag and not on a physics step finding a contact.
  auto collider = [&](const char* name) -> engine::Collider& {
    SceneObject& o = world.create_object(name);
    o.set_tag(GetParam().tag);
    return o.add_component<engine::BoxCollider>();
  };
  engine::Collider& first = collider("first");
  engine::Collider& second = collider("second");

  node.on_trigger_enter(first);
  node.on_trigger_enter(second);
  EXPECT_EQ(node.CanSpawn, !GetParam().clears);
  // The second collider has entered and not left, yet CanSpawn must be true again. For an untagged
  // collider it was true all along.
  node.on_trigger_exit(first);
  EXPECT_TRUE(node.CanSpawn) << "no counting: the first exit re-enables";
}

INSTANTIATE_TEST_SUITE_P(Tags, NodeTrigger,
                         ::testing::Values(TriggerCase{"AIVehicle", true}, TriggerCase{"Player", true},
                                           TriggerCase{"Untagged", false}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST(NodeCreation, SetsCanSpawn) {
  World world;
  SceneObject& o = world.create_object("Node");
  // Dormant while the component is added, so that the false written below comes before the node's
  // first activation, which must then overwrite it.
  o.set_active(false);
  KrNodeManager& node = o.add_component<KrNodeManager>();
  node.CanSpawn = false;  // as a junction node comes out of the node pass
  o.set_active(true);
  EXPECT_TRUE(node.CanSpawn);
}

// The display walks nodelist in order. The middle node has no MeshRenderer, so the first marker
// gets the path's material, the third keeps the default one, and the tick logs one error.
TEST_F(Path, DisplayGivesEveryMarkerThePathMaterialAndStopsAtAMarkerlessNode) {
  path.NodeMat.color = {1, 0, 0, 0.5f};
  path.NodeMat.transparent = true;
  SceneObject& second = world.create_object("Node1", &path_object);
  SceneObject& third = world.create_object("Node2", &path_object);
  auto& first_marker = node_object.add_component<engine::MeshRenderer>();
  auto& third_marker = third.add_component<engine::MeshRenderer>();
  path.nodelist = {engine::Ref<SceneObject>(node_object), engine::Ref<SceneObject>(second),
                   engine::Ref<SceneObject>(third)};

  engine::LogCapture log;
  // A single frame, since the error count below is that of one tick.
  run();

  EXPECT_EQ(first_marker.material, path.NodeMat);
  EXPECT_EQ(third_marker.material, engine::Material{}) << "the tick ends at the node without a marker";
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);
}

}  // namespace
