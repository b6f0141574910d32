// Renderer visibility against camera views, and which camera is the main one.
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

namespace {

using engine::Camera;
using engine::MeshRenderer;
using engine::SceneObject;
using engine::World;

// Checks that a mesh renderer's visibility follows what the cameras saw in the last frame, and
// which camera main_camera picks. A test puts a box somewhere around the fixture's camera, calls
// run_frame and then reads is_visible; a box that has moved keeps its old result until a further
// frame has run. The main camera tests build their own World and run no frame, because main_camera
// answers from the present state of the scene.
struct RenderVisibility : ::testing::Test {
  World world;
  SceneObject& camera_object = world.create_object("Camera");  // at the origin, looking along +Z
  // Members are initialised in declaration order, so world has to stay first, then the object,
  // then its camera.
  Camera& camera = camera_object.add_component<Camera>();

  MeshRenderer& box_at(glm::vec3 position, glm::vec3 size = glm::vec3(1.0f)) {
    SceneObject& o = world.create_object("Box");
    o.transform().set_position(position);
    MeshRenderer& r = o.add_component<MeshRenderer>();
    r.mesh.size = size;
    return r;
  }
};

// One row of the placement table: the box's centre and edge lengths, and the result expected after
// one frame.
struct PlacementCase {
  const char* name;
  glm::vec3 position;
  glm::vec3 size;
  bool visible;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlacementCase; failures then print the name instead of raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class RenderVisibilityPlacement : public RenderVisibility, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(RenderVisibilityPlacement, FollowsTheCameraView) {
  const PlacementCase& c = GetParam();
  MeshRenderer& r = box_at(c.position, c.size);
  world.run_frame(0.02f);
  EXPECT_EQ(r.is_visible(), c.visible);
}

// A box counts as visible when part of it reaches into the view: the one centred at z -4 with edge
// 10 spans z -9 to 1. The two far plane rows span z 1001.5 to 1002.5 and 998.5 to 999.5, on either
// side of the limit. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    RenderPlacements, RenderVisibilityPlacement,
    ::testing::Values(PlacementCase{"InFront", {0, 0, 10}, glm::vec3(1), true},
                      PlacementCase{"Behind", {0, 0, -10}, glm::vec3(1), false},
                      PlacementCase{"BeyondTheFarPlane", {0, 0, 1002}, glm::vec3(1), false},
                      PlacementCase{"JustInsideTheFarPlane", {0, 0, 999}, glm::vec3(1), true},
                      PlacementCase{"OffToTheSide", {40, 0, 10}, glm::vec3(1), false},
                      PlacementCase{"AboveTheView", {0, 30, 10}, glm::vec3(1), false},
                      PlacementCase{"CentreBehindButReachingIn", {0, 0, -4}, glm::vec3(10), true},
                      PlacementCase{"InsideTheWideScreenOnly", {9, 0, 10}, glm::vec3(1), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderVisibility, FalseBeforeTheFirstFrameThenUpdatedEveryFrame) {
  MeshRenderer& r = box_at({0, 0, 10});
  EXPECT_FALSE(r.is_visible());
  world.run_frame(0.02f);
  EXPECT_TRUE(r.is_visible());
  r.transform().set_position({0, 0, -10});
  EXPECT_TRUE(r.is_visible()) << "the last rendered frame still counts";
  world.run_frame(0.02f);
  EXPECT_FALSE(r.is_visible());
}

// Disabling acts at once, but enabling does not bring back an old result: the frame run while the
// renderer was off is now the last frame, and the box was not in it.
TEST_F(RenderVisibility, ADisabledRendererIsNeverVisible) {
  MeshRenderer& r = box_at({0, 0, 10});
  world.run_frame(0.02f);
  r.set_enabled(false);
  EXPECT_FALSE(r.is_visible()) << "at once, not only after the next frame";
  world.run_frame(0.02f);
  EXPECT_FALSE(r.is_visible());
  r.set_enabled(true);
  EXPECT_FALSE(r.is_visible()) << "it was not drawn in the last frame";
  world.run_frame(0.02f);
  EXPECT_TRUE(r.is_visible());
}

TEST_F(RenderVisibility, ARendererOnADormantObjectIsNotVisible) {
  MeshRenderer& r = box_at({0, 0, 10});
  world.run_frame(0.02f);
  // No frame follows, so is_visible has to look at the object's present state as well as at the
  // last frame.
  r.object().set_active(false);
  EXPECT_FALSE(r.is_visible());
}

TEST_F(RenderVisibility, DormantOrDisabledCamerasSeeNothing) {
  MeshRenderer& r = box_at({0, 0, 10});
  camera_object.set_active(false);
  world.run_frame(0.02f);
  EXPECT_FALSE(r.is_visible());
  // Waking the object first leaves the camera's own enabled flag as the one reason for the second
  // result.
  camera_object.set_active(true);
  camera.set_enabled(false);
  world.run_frame(0.02f);
  EXPECT_FALSE(r.is_visible());
}

TEST_F(RenderVisibility, WithoutAnyCameraNothingIsVisible) {
  // The fixture's camera_object and camera must not be used after this.
  world.destroy(camera_object);
  MeshRenderer& r = box_at({0, 0, 10});
  world.run_frame(0.02f);
  EXPECT_FALSE(r.is_visible());
}

TEST_F(RenderVisibility, AnyCameraIsEnough) {
  MeshRenderer& r = box_at({0, 0, -10});
  SceneObject& second = world.create_object("RearCamera");
  // Half a turn of yaw points this camera along -Z, at the box that lies behind the fixture's
  // camera.
  second.transform().set_euler_angles({0, 180, 0});
  Camera& rear = second.add_component<Camera>();
  rear.is_main = false;  // visibility does not care about the main flag
  world.run_frame(0.02f);
  EXPECT_TRUE(r.is_visible());
}

TEST_F(RenderVisibility, TheCameraFollowsItsObjectsRotationAndFieldOfView) {
  // Ten to the side at depth 1 is about 84 degrees off the view axis. After the yaw of 90 the same
  // box lies at depth 10 and 1 to the side.
  MeshRenderer& r = box_at({10, 0, 1});
  world.run_frame(0.02f);
  EXPECT_FALSE(r.is_visible());
  camera_object.transform().set_euler_angles({0, 90, 0});  // positive yaw turns +Z toward +X
  world.run_frame(0.02f);
  EXPECT_TRUE(r.is_visible());
  camera_object.transform().set_euler_angles({0, 0, 0});
  camera.field_of_view = 170.0f;  // wide enough to see 90° to the side of a 16:9 screen
  world.run_frame(0.02f);
  EXPECT_TRUE(r.is_visible());
}

// The first three cameras each miss one condition, so the search has to pass over all of them to
// reach the fourth. The later steps repair them from the back to the front, and each repaired
// camera takes over because it comes earlier in the scene.
TEST(RenderMainCamera, IsTheFirstEnabledFlaggedCameraOnALiveObject) {
  World world;
  EXPECT_EQ(engine::main_camera(world), nullptr);
  // The explicit return type matters: without it the lambda would return a Camera by value, not
  // the one in the world.
  const auto camera = [&](const char* name) -> Camera& { return world.create_object(name).add_component<Camera>(); };
  Camera& unflagged = camera("Unflagged");
  unflagged.is_main = false;
  Camera& disabled = camera("Disabled");
  disabled.set_enabled(false);
  Camera& dormant = camera("Dormant");
  dormant.object().set_active(false);
  Camera& first = camera("First");
  Camera& second = camera("Second");
  EXPECT_EQ(engine::main_camera(world), &first);

  first.object().set_active(false);
  EXPECT_EQ(engine::main_camera(world), &second);
  // Coming live again does not move a camera behind the ones that stayed live: scene order counts.
  first.object().set_active(true);
  EXPECT_EQ(engine::main_camera(world), &first);
  dormant.object().set_active(true);
  EXPECT_EQ(engine::main_camera(world), &dormant);
  disabled.set_enabled(true);
  EXPECT_EQ(engine::main_camera(world), &disabled);

  // With the first camera's flag cleared above, all five are now enabled and live but none is
  // flagged.
  for (Camera* c : {&disabled, &dormant, &first, &second}) c->is_main = false;
  EXPECT_EQ(engine::main_camera(world), nullptr);
}

TEST(RenderMainCamera, DestroyedCamerasAreForgotten) {
  World world;
  SceneObject& a = world.create_object("A");
  a.add_component<Camera>();
  Camera& b = world.create_object("B").add_component<Camera>();
  world.destroy(a);
  EXPECT_EQ(engine::main_camera(world), &b);
  world.unload_scene();
  EXPECT_EQ(engine::main_camera(world), nullptr);
}

}  // namespace
