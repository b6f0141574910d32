// Build indices and resources: loading scenes by index, and shared templates by path.
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/build_settings.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_error.h"
#include "engine/scene/scene_file.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::Component;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::World;
using testing::HasSubstr;

// Checks how content is found: templates by resource path through Resources, and scenes by build
// index through the loader installed in a World. A template is loaded once and shared, and this
// component's created flag shows that it does not come to life. Failures are checked by their
// route: a bad template gives null and a warning, a bad scene index logs an error, and a bad build
// file throws a SceneError. The last test runs the real demo content for two seconds of game time.
class TestNodeMarker : public Component {
 public:
  COMPONENT(TestNodeMarker)
  float weight = 0.0f;
  FIELDS(weight)
  void on_create() override { created = true; }
  bool created = false;
};

REGISTER_COMPONENT(TestNodeMarker);

const std::string fixtures = BUSGAME_SOURCE_DIR "/tests/engine/fixtures/scene";

class SceneResources : public ::testing::Test {
 protected:
  SceneResources() { resources.set_content_dir(fixtures); }
  World world;
  // A reference to the world's own service, so world has to be declared before it.
  engine::Resources& resources = world.service<engine::Resources>();
};

TEST_F(SceneResources, TemplateLoadsOnceIsSharedNeverLiveAndSurvivesSceneLoads) {
  SceneObject* node = resources.load_template("Path/node");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(resources.load_template("Path/node"), node);
  EXPECT_TRUE(node->is_resource());
  EXPECT_FALSE(node->live());
  ASSERT_EQ(node->children().size(), 1u);
  EXPECT_TRUE(node->children()[0]->is_resource());
  auto* marker = node->get_component<TestNodeMarker>();
  ASSERT_NE(marker, nullptr);
  EXPECT_FLOAT_EQ(marker->weight, 2.5f);
  EXPECT_FALSE(marker->created);
  // A loaded template is not counted among the scene's objects.
  EXPECT_TRUE(world.objects().empty());

  marker->weight = 9.0f;  // shared and writable: every user sees the change
  world.run_frame(0.1f);
  world.unload_scene();
  // The same pointer with a weight of 9 instead of the file's 2.5 shows that the template was
  // neither dropped with the scene nor read again.
  ASSERT_EQ(resources.load_template("Path/node"), node);
  EXPECT_FLOAT_EQ(marker->weight, 9.0f);
  EXPECT_FALSE(marker->created);
}

// The failure is remembered: the second call also returns null but adds no second warning. Each
// path gets a new LogCapture, so the counts start at zero.
TEST_F(SceneResources, UnknownPathOrBadTemplateIsEmptyWithOneWarning) {
  for (const char* path : {"Nope/nothing", "Broken/template"}) {
    SCOPED_TRACE(path);
    LogCapture log;
    EXPECT_EQ(resources.load_template(path), nullptr);
    EXPECT_EQ(resources.load_template(path), nullptr);
    EXPECT_EQ(log.count(LogLevel::warning), 1);
    EXPECT_EQ(log.count_containing(path), 1);
  }
}

// The loader is not installed here because the tests use different content folders, and one needs
// no loader.
class SceneBuildIndex : public ::testing::Test {
 protected:
  World world;
};

TEST_F(SceneBuildIndex, LoadingAnIndexReplacesTheScene) {
  engine::install_scene_loader(world, fixtures);
  world.load_now(0);
  ASSERT_NE(world.find("First"), nullptr);
  EXPECT_EQ(world.objects().size(), 2u);

  // Unlike load_now, a requested load takes place during the next frame.
  world.request_load(1);
  world.run_frame(0.02f);
  EXPECT_EQ(world.build_index(), 1);
  EXPECT_EQ(world.find("First"), nullptr);
  ASSERT_NE(world.find("Second"), nullptr);
  // Two objects became one, so the new scene replaced the old one and was not added to it.
  EXPECT_EQ(world.objects().size(), 1u);
}

TEST_F(SceneBuildIndex, UnknownIndexOrBadFileLogsAnErrorAndLeavesTheSceneEmpty) {
  engine::install_scene_loader(world, fixtures);
  const struct {
    int index;
    std::string message;
  } cases[] = {
      {7, "no scene file for build index 7"},
      {2, "broken.json:3: /objects/1/components/0/type: unknown component type \"TestNoSuchType\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Filling the scene before each case makes the empty world below a result of the failed load.
    // The log capture starts after this step and sees the failing load alone.
    world.load_now(0);
    LogCapture log;
    world.load_now(c.index);
    EXPECT_TRUE(world.objects().empty());
    EXPECT_EQ(log.count(LogLevel::error), 1);
    EXPECT_EQ(log.count_containing(c.message), 1);
  }
}

TEST_F(SceneBuildIndex, BadBuildFileNamesItsLineAndKey) {
  const struct {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"{\"scenes\": {\n  \"first\": \"scenes/a.json\"}}", "build.json:2: /scenes/first: expected a build index"},
      {"{\"scenes\": {},\n \"resources\": {\"Path/node\": 3}}",
       "build.json:2: /resources/Path~1node: expected a file path under the content folder, found 3"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].fragment);
    // The file name build.json is fixed, so each case needs a folder of its own.
    const auto dir = std::filesystem::path(testing::TempDir()) / fmt::format("scene_build_file_{}", i);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "build.json") << cases[i].text;
    engine::BuildSettings settings;
    try {
      settings.load(dir.string());
      ADD_FAILURE() << "loaded without an error";
    } catch (const engine::SceneError& e) {
      EXPECT_THAT(e.what(), HasSubstr(cases[i].fragment));
    }
  }
}

TEST_F(SceneBuildIndex, DemoContentLoadsAndRuns) {
  engine::install_scene_loader(world, BUSGAME_SOURCE_DIR "/content");
  // Capturing starts before the scene is loaded, so errors from loading count as well as errors
  // from the frames.
  LogCapture log;
  // Build index 0 is the main menu; the demo is a scene file of its own.
  engine::load_scene_file(world, BUSGAME_SOURCE_DIR "/content/scenes/demo.json");
  SceneObject* turntable = world.find("Turntable");
  ASSERT_NE(turntable, nullptr);
  // Twenty frames of 0.1 seconds make 2 seconds, which at 45 degrees a second is a turn of 90.
  for (int frame = 0; frame < 20; ++frame) world.run_frame(0.1f);
  EXPECT_NEAR(turntable->transform().local_euler_angles().y, 90.0f, 0.5f);  // 45 degrees a second
  EXPECT_TRUE(log.contains("Beacon blink 3"));
  EXPECT_EQ(log.count(LogLevel::error), 0);
}

}  // namespace
