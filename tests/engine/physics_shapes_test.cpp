// Each collider kind stands where its fields, its object's pose and its object's scale put it:
// a ray straight down finds its surface at the expected height.
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using engine::SceneObject;
using engine::World;

TEST(PhysicsShapes, RayDownFindsEachShapeWhereItsFieldsPutIt) {
  struct Case {
    const char* name;
    std::function<void(SceneObject&)> build;  // on an object at (100, 0, 0)
    glm::vec2 probe;                          // x, z relative to the object
    float expected_height;                    // NaN: nothing there
  } cases[] = {
      {"box with a centre",
       [](SceneObject& o) {
         auto& box = o.add_component<engine::BoxCollider>();
         box.center = {0, 1, 0};
         box.size = {2, 1, 2};
       },
       {0.9f, 0.9f}, 1.5f},
      {"sphere on a scaled object",
       [](SceneObject& o) {
         o.transform().set_local_scale({2, 2, 2});
         o.add_component<engine::SphereCollider>();
       },
       {0, 0}, 1.0f},
      {"capsule along X",
       [](SceneObject& o) {
         auto& capsule = o.add_component<engine::CapsuleCollider>();
         capsule.direction = 0;
         capsule.height = 4;
       },
       {1.8f, 0}, 0.4f},  // cap centre at x = 1.5: √(0.5² − 0.3²)
      {"capsule along Y misses beside it",
       [](SceneObject& o) { o.add_component<engine::CapsuleCollider>().height = 4; }, {1.8f, 0}, NAN},
      {"static triangle mesh",
       [](SceneObject& o) {
         auto& mesh = o.add_component<engine::MeshCollider>();
         mesh.vertices = {{0, 1, 0}, {2, 1, 0}, {2, 1, 2}, {0, 1, 2}};
         mesh.triangles = {0, 2, 1, 0, 3, 2};
       },
       {1.5f, 0.5f}, 1.0f},
      {"convex mesh",
       [](SceneObject& o) {
         auto& mesh = o.add_component<engine::MeshCollider>();
         mesh.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1},  //
                          {-1, 2, -1}, {1, 2, -1}, {1, 2, 1}, {-1, 2, 1}};
         mesh.convex = true;  // no triangles: the hull of the points
       },
       {0.5f, 0.5f}, 2.0f},
      {"terrain rising along X",
       [](SceneObject& o) {
         auto& terrain = o.add_component<engine::TerrainCollider>();
         terrain.resolution = 3;
         terrain.size = {10, 4, 20};
         terrain.heights = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};  // rows along Z, each along X
       },
       {7.5f, 15}, 3.0f},
      {"terrain outside its area", [](SceneObject& o) {
         auto& terrain = o.add_component<engine::TerrainCollider>();
         terrain.resolution = 2;
         terrain.size = {10, 4, 20};
         terrain.heights = {1, 1, 1, 1};
       },
       {-1, 5}, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    SceneObject& o = world.create_object(c.name);
    o.transform().set_position({100, 0, 0});
    c.build(o);
    auto hit = world.service<engine::PhysicsWorld>().raycast({100 + c.probe.x, 10, c.probe.y}, {0, -1, 0}, 20);
    if (std::isnan(c.expected_height)) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, c.expected_height, 0.015f);
    EXPECT_EQ(&hit->collider->object(), &o);
  }
}

}  // namespace
