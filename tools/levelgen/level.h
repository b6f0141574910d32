#pragma once
// A driving level from a compact description: the road along the bus's route, buildings, parked
// traffic, "Finish" barriers, the mission zone, the bus, the driving canvas and the outcome panels.
#include "tools/levelgen/level_features.h"
#include "tools/levelgen/scene_writer.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace levelgen {

struct ParkedCar {
  int segment = 0;      // route segment it stands by
  float along = 0.5f;   // 0..1 along that segment
  float kerb_offset = -1.2f;  // of its centre outside the far kerb; negative: on the road
};

struct LevelDescription {
  std::string name;                // "A"
  std::vector<glm::vec2> route;    // road centre line (x, z), driven from first to last point
  float road_width = 9.0f;         // two lanes; the bus keeps right
  std::vector<ParkedCar> parked;   // "AIVehicle" cars at the far kerb
  unsigned seed = 1;               // buildings
  // From the level descriptions (level_description.h, level_features.h):
  std::string title;               // shown on the level's map
  float parked_spacing = 0.0f;     // one more parked car every so many metres; 0 for none
  std::vector<JunctionDesign> junctions;
  std::vector<FinishObstacle> finish_obstacles;
  Environment environment;
  int traffic_cars = 10, traffic_bikes = 10;  // pool sizes of the level's traffic
};

std::string write_level(const LevelDescription& level);
std::string write_bus_template();

}  // namespace levelgen
