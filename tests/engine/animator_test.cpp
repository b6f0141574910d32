// The small animator: named states of keyframed local poses, switched by play() at the next update.
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/scalar.h"
#include "engine/scene/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using engine::AnimationState;
using engine::Animator;
using engine::SceneObject;
using engine::World;

// A state moving "Leaf" from x = 0 to x = 2 and turning it from yaw 0 to 90 over one second.
AnimationState swing(const std::string& name, bool loop) {
  AnimationState s;
  s.name = name;
  s.loop = loop;
  // A track is a target name, then position keys, then rotation keys in Euler degrees. Values in
  // between are interpolated: at 0.25 s, x is 0.5 and the yaw 22.5.
  s.tracks.push_back({"Leaf", {{0, {0, 0, 0}}, {1, {2, 0, 0}}}, {{0, {0, 0, 0}}, {1, {0, 90, 0}}}});
  return s;
}

// Doors holds Hinge, which holds Leaf, so the animator on the root has to find its target two
// levels down. The world comes first because the members after it are references to objects it
// creates.
struct DoorAnimator : ::testing::Test {
  World world;
  SceneObject& root = world.create_object("Doors");
  SceneObject& hinge = world.create_object("Hinge", &root);
  SceneObject& leaf = world.create_object("Leaf", &hinge);
  Animator& animator = root.add_component<Animator>();

  DoorAnimator() {
    animator.states = {swing("Dooropen", false), swing("Spin", true)};
    // No key uses z = 5, so this value shows whether the animator has written the position yet.
    leaf.transform().set_local_position({0, 0, 5});
  }
  float leaf_x() const { return leaf.transform().local_position().x; }
  float leaf_yaw() const { return leaf.transform().local_euler_angles().y; }
};

TEST_F(DoorAnimator, PlayTakesEffectAtTheNextUpdate) {
  animator.play("Dooropen");
  // play() has only noted the request: there is no current state and the leaf still has the
  // position set by the fixture.
  EXPECT_EQ(animator.current_state().name, "");
  EXPECT_FLOAT_EQ(leaf_x(), 0.0f);
  EXPECT_FLOAT_EQ(leaf.transform().local_position().z, 5.0f);

  world.run_frame(0.25f);
  EXPECT_TRUE(animator.current_state().is_name("Dooropen"));
  EXPECT_FLOAT_EQ(animator.current_state().normalized_time, 0.25f);
  EXPECT_FLOAT_EQ(leaf_x(), 0.5f);
  EXPECT_NEAR(leaf_yaw(), 22.5f, 1e-3f);
  EXPECT_FLOAT_EQ(leaf.transform().local_position().z, 0.0f);  // keyed: the whole position is written
}

// One row of the table. The normalized time goes on counting past 1, while x shows which pose that
// time gives.
struct ClipCase {
  const char* state;
  float start;          // normalized time given to play()
  int frames;           // of 0.25 s
  float normalized, x;  // afterwards
};

// DoorAnimator is already a test fixture, so the parameter comes in through WithParamInterface
// instead of a second fixture base.
class DoorClips : public DoorAnimator, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(DoorClips, NormalizedTimeGrowsAndThePoseHoldsOrWraps) {
  const ClipCase c = GetParam();
  // The second argument is the layer and the third the normalized start time. From 0.5, one frame
  // of 0.25 s gives 0.75 and x = 1.5.
  animator.play(c.state, 0, c.start);
  // Five frames of Spin reach 1.25, which wraps to 0.25 and x = 0.5. Six of Dooropen reach 1.5 and
  // hold x = 2.
  for (int i = 0; i < c.frames; ++i) world.run_frame(0.25f);
  EXPECT_NEAR(animator.current_state().normalized_time, c.normalized, 1e-5f);
  EXPECT_NEAR(leaf_x(), c.x, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, DoorClips,
                         ::testing::Values(ClipCase{"Dooropen", 0, 4, 1.0f, 2.0f},
                                           ClipCase{"Dooropen", 0, 6, 1.5f, 2.0f},  // past the end: last pose holds
                                           ClipCase{"Spin", 0, 5, 1.25f, 0.5f},     // looping: wraps
                                           ClipCase{"Dooropen", 0.5f, 1, 0.75f, 1.5f},
                                           ClipCase{"Dooropen", 1.0f, 1, 1.25f, 2.0f}));

TEST_F(DoorAnimator, AnotherPlaySwitchesFromTheStartOfTheNewState) {
  animator.play("Dooropen");
  world.run_frame(0.25f);
  world.run_frame(0.25f);
  // Dooropen stands at 0.5 here. If its time carried over, Spin would read 0.75 with x = 1.5 after
  // the next frame, not 0.25 and 0.5.
  animator.play("Spin");
  world.run_frame(0.25f);
  EXPECT_TRUE(animator.current_state().is_name("Spin"));
  EXPECT_FLOAT_EQ(animator.current_state().normalized_time, 0.25f);
  EXPECT_FLOAT_EQ(leaf_x(), 0.5f);
}

TEST_F(DoorAnimator, DisabledOrDormantAnimatorsHoldTheirPose) {
  animator.play("Dooropen");
  world.run_frame(0.25f);
  // A disabled animator advances neither its time nor its pose.
  animator.set_enabled(false);
  world.run_frame(0.25f);
  EXPECT_FLOAT_EQ(leaf_x(), 0.5f);
  EXPECT_FLOAT_EQ(animator.current_state().normalized_time, 0.25f);

  animator.set_enabled(true);
  // The same check through the object: the component is enabled again, but its object is dormant.
  root.set_active(false);
  world.run_frame(0.25f);
  EXPECT_FLOAT_EQ(leaf_x(), 0.5f);

  root.set_active(true);  // carries on where it stopped
  world.run_frame(0.25f);
  // Only the two frames in which it ran count, 0.25 s each; the two between them add nothing.
  EXPECT_FLOAT_EQ(animator.current_state().normalized_time, 0.5f);
  EXPECT_FLOAT_EQ(leaf_x(), 1.0f);
}

TEST_F(DoorAnimator, UnknownStatesAndTargetsAreLoggedAndLeftAlone) {
  engine::LogCapture log;
  animator.play("Dooropen");
  world.run_frame(0.25f);
  // A name that no state has must not disturb the one playing: Dooropen runs on to 0.5 in the next
  // frame, which leaves x at 1.0.
  animator.play("Fly");
  world.run_frame(0.25f);
  EXPECT_TRUE(animator.current_state().is_name("Dooropen"));
  EXPECT_EQ(log.count_containing("no state Fly"), 1);

  animator.states.push_back(swing("Lost", false));
  // The state itself is valid, so it becomes current, but its only track has no object to move.
  animator.states.back().tracks[0].target = "Nobody";
  animator.play("Lost");
  world.run_frame(0.25f);
  // The second frame checks that the missing target is logged once and not in every frame.
  world.run_frame(0.25f);
  EXPECT_TRUE(animator.current_state().is_name("Lost"));
  EXPECT_FLOAT_EQ(leaf_x(), 1.0f);  // as Dooropen left it
  EXPECT_EQ(log.count_containing("no object Nobody"), 1);
}

TEST_F(DoorAnimator, ALaterLayerOverridesTheObjectsItAnimates) {
  AnimationState lift;
  lift.name = "Lift";
  // A single position key and no rotation keys: the layer sets the position but has no say in the
  // rotation.
  lift.tracks.push_back({"Leaf", {{0, {0, 3, 0}}}, {}});
  animator.states.push_back(lift);
  animator.play("Dooropen", 0);
  animator.play("Lift", 1);
  // Both layers write the leaf in this frame. Layer 1 goes on top, so y is 3 where Dooropen alone
  // would give 0.
  world.run_frame(0.25f);
  EXPECT_FLOAT_EQ(leaf.transform().local_position().y, 3.0f);
  EXPECT_NEAR(leaf_yaw(), 22.5f, 1e-3f);  // the rotation is still layer 0's
  EXPECT_TRUE(animator.current_state(1).is_name("Lift"));
  EXPECT_FLOAT_EQ(animator.current_state(1).normalized_time, 1.0f);  // no duration: over at once
}

TEST(AnimatorFile, StatesLoadFromASceneFile) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "animator_scene.json";
  // The temporary stream closes at the end of this statement, so the file is complete when it is
  // loaded. Its keys span half a second, and Leaf is tied to Doors by the parent id.
  std::ofstream(path) << R"({"objects": [
    {"id": 1, "name": "Doors", "components": [{"type": "Animator", "fields": {"states": [
      {"name": "Dooropen", "tracks": [{"target": "Leaf",
        "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 0, -1]}],
        "rotation": [{"time": 0, "euler": [0, 0, 0]}, {"time": 0.5, "euler": [0, -90, 0]}]}]}]}}]},
    {"id": 2, "name": "Leaf", "parent": 1}]})";
  World world;
  engine::load_scene_file(world, path.string());
  Animator* animator = world.find_component<Animator>();
  ASSERT_NE(animator, nullptr);
  animator->play("Dooropen");
  // Halfway through the 0.5 s state: z is half of -1 and the yaw half of -90.
  world.run_frame(0.25f);
  const engine::Transform& leaf = world.find("Leaf")->transform();
  EXPECT_FLOAT_EQ(leaf.local_position().z, -0.5f);
  // Euler angles may read back as 315 instead of -45, so the check measures the difference around
  // the circle.
  EXPECT_NEAR(engine::delta_angle(leaf.local_euler_angles().y, -45.0f), 0.0f, 1e-3f);
}

}  // namespace
