#pragma once
// Traffic for a level: the route's lanes both ways, and the traffic system that keeps pooled cars
// and motorcycles around the bus (a spawn manager with its templates, and the parallel pass).
#include "tools/levelgen/level_junctions.h"
#include "tools/levelgen/scene_writer.h"
#include "tools/levelgen/traffic_network.h"

#include <glm/vec2.hpp>

#include <vector>

namespace levelgen {

struct LevelDescription;

struct RouteLanes {
  LaneNodes forward, backward;  // along the route (the bus's lane, on the right), and against it
};

// The centre line the route's lanes follow: the route with its corners rounded. The bus's own
// route follows it too, so that in bends it keeps to its lane as traffic does.
std::vector<glm::vec2> traffic_centre_line(const LevelDescription& level);

// The route's lanes at the lane centres, rounding its corners, with nodes up to 25 m apart on
// straights and closer in bends; the lane against the route bends round the parked cars at its
// kerb, and both lanes get nodes where the junctions' lanes join them. Overtaking only on roads of
// two lanes each way.
RouteLanes add_route_lanes(SceneWriter& w, const LevelDescription& level);

struct TrafficSystemOptions {
  int cars = 10;   // pool sizes
  int bikes = 10;
  int container = 0;  // an authored root named "AI" for the pools; 0 lets the spawn manager make it
};

// The traffic system object: a spawn manager generating its spawn points on the nodes, with
// templates of the three car kinds and a traffic bike under a dormant root, and the parallel
// steering pass. Returns the object.
int add_traffic_system(SceneWriter& w, const TrafficSystemOptions& options);

// Both, for a level: its lanes joined to the junctions' lanes, and the traffic system.
void add_level_traffic(SceneWriter& w, const LevelDescription& level, const std::vector<BuiltJunction>& junctions);

}  // namespace levelgen
