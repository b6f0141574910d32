// Rendering components as scene files write them: the fields content authors rely on.
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Writes a small JSON scene to the temporary directory, loads it into an empty world and checks
// that the values arrive in the component fields. Objects are looked up by the names in the JSON
// and components by their type. The keys are spelled like the members they fill, so renaming
// either side breaks existing scenes.
TEST(RenderSceneFile, LoadsCamerasRenderersLightsAndSettings) {
  const auto path = std::filesystem::path(testing::TempDir()) / "render_scene_file_test.json";
  // The stream is a temporary, destroyed at the end of this statement; that flushes and closes the
  // file before it is loaded.
  std::ofstream(path) << R"({"objects": [
    {"id": 1, "name": "Cam", "components": [{"type": "Camera", "fields":
        {"field_of_view": 65, "near_clip": 0.1, "far_clip": 800, "depth": 2, "is_main": false, "clear_color": [0, 0, 0, 1]}}]},
    {"id": 2, "name": "Road", "components": [{"type": "MeshRenderer", "fields": {
        "mesh": {"shape": "road", "points": [[0, 0, 0], [0, 0, 30], [10, 0, 40]], "width": 6},
        "material": {"color": [0.2, 0.2, 0.2, 1], "emissive": [1, 0.5, 0, 0], "transparent": true},
        "cast_shadows": false}}]},
    {"id": 3, "name": "Sun", "components": [{"type": "Light", "fields": {"color": [1, 1, 1], "intensity": 0.8, "shadows": false}}]},
    {"id": 4, "name": "Look", "components": [{"type": "RenderSettings", "fields":
        {"ambient_color": [0.1, 0.1, 0.1], "fog_color": [0.5, 0.5, 0.5], "fog_density": 0.01,
         "sky_top": [0, 0, 1], "sky_horizon": [1, 1, 1]}}]}
  ]})";
  engine::World world;
  engine::load_scene_file(world, path.string());

  const auto* camera = world.find("Cam")->get_component<engine::Camera>();
  // Stops the test here, because the checks below dereference the pointer.
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->field_of_view, 65);
  // 0.1 has no exact binary form, so the comparison allows a few units of rounding.
  EXPECT_FLOAT_EQ(camera->near_clip, 0.1f);
  EXPECT_FLOAT_EQ(camera->far_clip, 800);
  EXPECT_FLOAT_EQ(camera->depth, 2);
  EXPECT_FALSE(camera->is_main);
  EXPECT_EQ(camera->clear_color, glm::vec4(0, 0, 0, 1));

  const auto* road = world.find("Road")->get_component<engine::MeshRenderer>();
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->mesh.shape, engine::MeshShape::road);
  // Three points make two legs of two triangles, which shows that the point list arrived and the
  // mesh is built from it.
  EXPECT_EQ(road->current_mesh().triangle_count(), 4u);
  EXPECT_FLOAT_EQ(road->mesh.width, 6);
  // All four numbers are compared, in the order they are written.
  EXPECT_EQ(road->material.emissive, glm::vec4(1, 0.5f, 0, 0));
  EXPECT_TRUE(road->material.transparent);
  EXPECT_FALSE(road->cast_shadows);

  const auto* sun = world.find("Sun")->get_component<engine::Light>();
  ASSERT_NE(sun, nullptr);
  EXPECT_FLOAT_EQ(sun->intensity, 0.8f);
  EXPECT_FALSE(sun->shadows);

  const auto* look = world.find("Look")->get_component<engine::RenderSettings>();
  ASSERT_NE(look, nullptr);
  EXPECT_FLOAT_EQ(look->fog_density, 0.01f);
  // Zeros and ones are exact in a float, so plain equality is enough.
  EXPECT_EQ(look->sky_top, glm::vec3(0, 0, 1));
}

}  // namespace
