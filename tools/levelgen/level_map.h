#pragma once
// A top-down map of a level as an SVG picture, so that a designer can look at a level rather than
// read its files: the roads and buildings from the description; from the generated scene the
// waypoint lanes with arrows (junction branches dashed), the traffic lights, the nodes that can
// become spawn points, the parked cars and "Finish" obstacles, the bus's route, the bus start and
// the goal.
#include "tools/levelgen/level.h"

#include <string>

namespace levelgen {

// `scene` is the level's scene file text as write_level gives it.
std::string draw_level_map(const LevelDescription& level, const std::string& scene);

}  // namespace levelgen
