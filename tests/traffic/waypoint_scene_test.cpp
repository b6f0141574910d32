// The generated traffic test scene: it loads and runs without errors, carries what the node pass
// stores, and its junction's lights and cars come alive.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_file.h"
#include "traffic/traffic_lights.h"
#include "traffic/waypoints.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;

// Loads the scene afresh for each test, so the times given to run() count from the scene's own
// start.
struct TrafficScene : ::testing::Test {
  engine::World world;
  // Built before the constructor body runs, so errors logged while the scene loads are counted
  // too.
  engine::LogCapture log;

  TrafficScene() {
    // The content directory is set before the load, so that it is in place for whatever the scene
    // refers to. The path is joined at compile time, so BUSGAME_SOURCE_DIR must be a string
    // literal.
    world.service<engine::Resources>().set_content_dir(BUSGAME_SOURCE_DIR "/content");
    engine::load_scene_file(world, BUSGAME_SOURCE_DIR "/content/scenes/traffic_test.json");
  }
  // Steps at 60 frames a second until the world's clock reaches the end, so it may overshoot by up
  // to a frame. It would not return if that clock stood still.
  void run(double seconds) {
    const double end = world.time().now() + seconds;
    while (world.time().now() < end) world.run_frame(1.0f / 60.0f);
  }
  std::string errors() const {
    std::string out;
    for (const auto& r : log.records())
      if (r.level == engine::LogLevel::error) out += r.text + "\n";
    return out;
  }
};

TEST_F(TrafficScene, RunsWithoutErrors) {
  run(10.0);
  EXPECT_EQ(log.count(engine::LogLevel::error), 0) << errors();
}

TEST_F(TrafficScene, CarriesTheNodePassResults) {
  ASSERT_NE(world.find("SceneManager"), nullptr);
  EXPECT_NE(world.find("SceneManager")->get_component<KrScenemanager>(), nullptr);
  int nodes = 0, junctions = 0, dead_ends = 0, overtaking_paths = 0;
  for (KrNodeSystem* path : world.find_components<KrNodeSystem>()) {
    overtaking_paths += path->GetOverTakeMethod == KrNodeSystem::OverTakeMethod::Left;
    const auto children = path->object().children();
    ASSERT_EQ(path->nodelist.size(), children.size()) << path->object().name();
    // max is one more than the number of nodes: a path with 5 children stores 6.
    EXPECT_EQ(path->max, static_cast<int>(children.size()) + 1);
    // back() needs at least one child, so a path without nodes must not appear in this scene.
    EXPECT_EQ(path->lastnodepos, children.back()->transform().position());
    for (std::size_t i = 0; i < children.size(); ++i) {
      SceneObject& node = *path->nodelist[i];
      EXPECT_EQ(&node, children[i]);
      EXPECT_EQ(node.name(), "Node" + std::to_string(i));
      EXPECT_EQ(node.tag(), "Nodes");
      const KrNodeManager& n = *node.get_component<KrNodeManager>();
      ++nodes;
      junctions += !n.ConnectedNode.empty();
      // A node with neither branches nor a next one. Junctions are left out of this count even
      // when their NextNode is empty.
      dead_ends += n.ConnectedNode.empty() && !n.NextNode;
      if (n.NextNode) {
        const glm::vec3 to = glm::normalize(n.NextNode->transform().position() - node.transform().position());
        // A dot product above 0.9999 means that the node faces its successor to within about 0.8°.
        // Two nodes at one spot would have no direction to normalize.
        EXPECT_GT(glm::dot(node.transform().forward(), to), 0.9999f) << node.name() << " of " << path->object().name();
      }
    }
  }
  // Fails if an object tagged "Nodes" lies outside the paths, as the loop above counted only the
  // paths' children.
  EXPECT_EQ(nodes, static_cast<int>(world.find_all_with_tag("Nodes").size()));
  EXPECT_EQ(junctions, 4);  // the four arrivals at the crossing
  EXPECT_EQ(dead_ends, 1);
  EXPECT_EQ(overtaking_paths, 2);  // the avenue, both ways
}

TEST_F(TrafficScene, TheCrossingStartsWithGroupAOnGreen) {
  run(1.0);
  const auto points = world.find_components<KrTrafficControlPoint>();
  ASSERT_EQ(points.size(), 1u);
  ASSERT_EQ(points[0]->managers.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    const TrafficManager& group = *points[0]->managers[g];
    ASSERT_EQ(group.trafficlights.size(), 2u);
    for (const auto& light : group.trafficlights) {
      EXPECT_EQ(light->object().tag(), "TrafficLight");
      // Group 0 shows green while group 1 shows red, and yellow is off in both.
      EXPECT_EQ(light->Greenlight->active_self(), g == 0);
      EXPECT_EQ(light->RedLight->active_self(), g == 1);
      EXPECT_FALSE(light->YellowLight->active_self());
    }
  }
}

TEST_F(TrafficScene, TheCarsDrive) {
  std::vector<SceneObject*> cars = world.find_all_with_tag("AIVehicle");
  ASSERT_GE(cars.size(), 5u);
  std::vector<glm::vec3> start;
  // Start positions are stored by value before the run and share their index with cars.
  for (SceneObject* car : cars) start.push_back(car->transform().position());
  run(15.0);
  int moved = 0;
  // A car that is no longer live counts as moved wherever it stands, because the road's end
  // deactivates it. The others must be more than 20 units from their start in a straight line.
  for (std::size_t i = 0; i < cars.size(); ++i)
    moved += !cars[i]->live() || glm::distance(cars[i]->transform().position(), start[i]) > 20.0f;
  // One car may stay behind: of 5 cars, 4 must have moved.
  EXPECT_GE(moved, static_cast<int>(cars.size()) - 1) << "cars that drove off (or reached the dead end)";
}

}  // namespace
