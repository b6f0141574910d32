#pragma once
// A driving level from a compact description: the road along the bus's route, buildings, parked
// traffic, "Finish" barriers, the mission zone, the bus, the driving canvas and the outcome panels.
#include "tools/levelgen/scene_writer.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace levelgen {

struct ParkedCar {
  int segment = 0;      // route segment it stands by
  float along = 0.5f;   // 0..1 along that segment
};

struct LevelDescription {
  std::string name;                // "A"
  std::vector<glm::vec2> route;    // road centre line (x, z), driven from first to last point
  float road_width = 9.0f;         // two lanes; the bus keeps right
  std::vector<ParkedCar> parked;   // "AIVehicle" cars at the far kerb
  unsigned seed = 1;               // buildings
};

std::string write_level(const LevelDescription& level);
std::string write_bus_template();

}  // namespace levelgen
