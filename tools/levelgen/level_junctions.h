#pragma once
// Light-controlled junctions on a level's route: the crossing road with its pavement gap, stop
// lines, the lights (the route's two approaches are one group, the crossing road's the other) and
// the crossing road's own lanes. The route's lanes belong to the level's traffic; once they exist,
// join_route_lanes links both: straight on first, then right, never left (a car turning left and
// an oncoming one going straight would sense each other in the middle and both wait for good).
#include "tools/levelgen/traffic_network.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace levelgen {

struct LevelDescription;

struct JunctionSite {
  std::string name;  // "Junction_0"
  glm::vec2 centre{0.0f};
  glm::vec2 direction{0.0f, 1.0f};  // the route's, through the junction
  bool right_arm = true, left_arm = true;
  float arm_length = 80.0f;
  float cycle = 30.0f;
  // The end of the arm on that side (1 right of the route, -1 left), or the centre for 0.
  glm::vec2 arm_end(int side) const;
};

// Where the description's junctions lie on its route.
std::vector<JunctionSite> junction_sites(const LevelDescription& level);

struct ArmLanes {
  bool present = false;
  LaneNodes inbound, outbound;  // toward the centre, and away from it
};

struct BuiltJunction {
  JunctionSite site;
  ArmLanes right, left;
  float road_width = 9.0f;
  float clearance = 0.0f;   // lanes stop this far before the centre and start this far after it
  std::vector<int> lights;  // the zones, route approaches first
};

// The distances from the centre at which lanes stop before a junction and start after it, and at
// which the lights' stop lines stand.
float junction_clearance(float road_width);
constexpr float junction_stop_line = 22.0f;

std::vector<BuiltJunction> add_junctions(SceneWriter& w, const LevelDescription& level);

// Makes the route lanes' last nodes before each junction junction nodes (straight on, then the
// arm to the right) and gives the arms' arrivals their right turn onto the route.
void join_route_lanes(SceneWriter& w, const std::vector<BuiltJunction>& junctions, const LaneNodes& forward,
                      const LaneNodes& backward);

}  // namespace levelgen
