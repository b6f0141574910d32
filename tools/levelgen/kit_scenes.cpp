#include "tools/levelgen/kit_scenes.h"

#include "tools/levelgen/node_pass.h"
#include "tools/levelgen/parts.h"
#include "tools/levelgen/traffic_bikes.h"
#include "tools/levelgen/traffic_network.h"
#include "tools/levelgen/widgets.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

namespace levelgen {
namespace {

constexpr float pi = 3.1415927f;
constexpr float rad2deg = 57.29578f;

// The loop: a stadium round the riding area, straights along Z joined by half circles.
constexpr float loop_straight = 100, loop_radius = 32, road_width = 9, lane_offset = 2.25f;

// Points round the stadium of `radius`, at most 8 m apart, anticlockwise seen from above: north
// along the east straight from its south end, round the north end, south along the west straight
// and round the south end. The last point leads back to the first.
std::vector<glm::vec3> stadium(float radius) {
  constexpr float gap = 8;
  std::vector<glm::vec3> points;
  const int straight_pieces = static_cast<int>(std::ceil(loop_straight / gap));
  const int arc_pieces = static_cast<int>(std::ceil(pi * radius / gap));
  for (float side : {1.0f, -1.0f}) {  // east straight and north end, then west straight and south end
    for (int k = 0; k < straight_pieces; ++k) {
      const float z = loop_straight * (static_cast<float>(k) / static_cast<float>(straight_pieces) - 0.5f);
      points.push_back({side * radius, 0, side * z});
    }
    for (int k = 0; k < arc_pieces; ++k) {
      const float a = pi * static_cast<float>(k) / static_cast<float>(arc_pieces);
      points.push_back(side * glm::vec3(radius * std::cos(a), 0, loop_straight / 2 + radius * std::sin(a)));
    }
  }
  return points;
}

float heading(glm::vec3 d) { return std::atan2(d.x, d.z) * rad2deg; }

void add_ground_and_obstacles(SceneWriter& w) {
  const int ground = w.object("Ground");
  add_ground_plane(w, ground, 200);
  visual(w, ground, "Grass", "plane", {400, 1, 400}, {rgb(92, 140, 70)});
  const std::vector<glm::vec3> centre = stadium(loop_radius);
  Json points = Json::array();
  for (glm::vec3 p : centre) points.push_back(SceneWriter::vec(p + glm::vec3(0, 0.01f, 0)));
  points.push_back(points.front());
  const int road = w.object("LoopRoad");
  w.component(road, "MeshRenderer", {{"mesh", {{"shape", "road"}, {"points", points}, {"width", road_width}}},
                                     {"material", {{"color", SceneWriter::vec(rgb(60, 60, 64))}}}});

  // Beside the straight run north from the start, and a low ramp off to the side.
  const Look crate{rgb(170, 120, 60)}, barrier{rgb(230, 80, 30)};
  solid_box(w, 0, "Crate", {{-9, 0.75f, 20}}, {1.5f, 1.5f, 1.5f}, crate);
  solid_box(w, 0, "CrateStack", {{10, 1, 35}, {0, 30, 0}}, {2, 2, 2}, crate);
  solid_box(w, 0, "Barrier", {{-12, 0.6f, -25}, {0, 90, 0}}, {8, 1.2f, 0.5f}, barrier);
  solid_box(w, 0, "Ramp", {{14, 0.2f, -10}, {-8, 0, 0}}, {4, 0.4f, 8}, {rgb(150, 150, 155)});
}

void add_traffic_loop(SceneWriter& w) {
  // Ridden on the right: the lane runs outside the road's centre line.
  const std::vector<glm::vec3> lane_points = stadium(loop_radius + lane_offset);
  const LaneNodes lane = add_lane(w, {"LoopLane", lane_points, "None", 8.0f, 0.0f});
  link(w, lane.last(), lane.first());
  // No spawner here: the bikes are placed live and told how far from the player they may ride.
  const int ai = w.object("AI");
  for (std::size_t at : {std::size_t{2}, lane.nodes.size() / 2 + 2}) {
    const glm::vec3 here = lane.positions[at], next = lane.positions[at + 1];
    const int bike = add_traffic_bike(w, {here, {0, heading(next - here), 0}}, lane.nodes[at + 1], ai);
    w.fields(bike, "UL_MotorCycleController")["distanceapartplayer"] = 500;
  }
}

}  // namespace

std::string write_kit_motorcycle_scene() {
  SceneWriter w;
  add_ground_and_obstacles(w);
  add_traffic_loop(w);

  w.component(w.object("InputManager"), "KrCrossPlatformInputManager");
  const Pose start{{0, 0, 0}};
  const int bike = add_rideable_bike(w, start);
  w.set_tag(bike, "Player");
  add_rider_figure(w, bike, rgb(220, 200, 40));

  // A plain chase camera 6 m behind and 2.5 m above the bike.
  const int chase = camera(w, "ChaseCamera", 0, {{0, 2.5f, -6}, {std::atan2(2.5f, 6.0f) * rad2deg, 0, 0}}, {});
  w.component(chase, "camgowithbus",
              {{"car", SceneWriter::ref(bike)},
               {"distance", 6},
               {"height", 2.5},
               {"rotationDamping", 3},
               {"heightDamping", 2},
               {"defaultFOV", 60}});
  w.component(w.object("Sun", 0, {{}, {50, -30, 0}}), "Light");

  apply_node_passes(w);
  return w.dump();
}

}  // namespace levelgen
