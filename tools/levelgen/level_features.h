#pragma once
// What a level description adds to the plain road: rounded bends, parked cars by density,
// signalled junctions, "Finish" obstacles by the kerb, the weather and time of day, pavements
// with footpath nodes, and the rule that keeps buildings off every road.
#include "tools/levelgen/level_junctions.h"
#include "tools/levelgen/scene_writer.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace levelgen {

struct LevelDescription;
struct ParkedCar;

// A light-controlled junction on a straight stretch of the route. The crossing road runs at right
// angles; "cross" has arms on both sides, "tee_right" and "tee_left" one arm on that side.
struct JunctionDesign {
  float at = 0.0f;  // metres along the route to the junction's centre
  std::string kind = "cross";
  float arm_length = 80.0f;  // from the centre to each arm's end
  float cycle = 30.0f;       // seconds per light phase
};

// A bollard-like obstacle on the pavement just off the carriageway; touching it only sounds.
struct FinishObstacle {
  float at = 0.0f;             // metres along the route
  std::string side = "right";  // of the route's direction
};

// Sky, fog, ambient light and the sun. The defaults are a clear midday.
struct Environment {
  glm::vec3 sky_top{0.22f, 0.42f, 0.80f};
  glm::vec3 sky_horizon{0.72f, 0.80f, 0.90f};
  glm::vec3 fog_color{0.72f, 0.80f, 0.90f};
  float fog_density = 0.003f;
  glm::vec3 ambient{0.38f, 0.40f, 0.46f};
  float sun_elevation = 50.0f;  // degrees above the horizon
  float sun_heading = -30.0f;   // degrees, the direction the light travels (0 along +Z)
  glm::vec3 sun_color{1.0f, 0.96f, 0.88f};
  float sun_intensity = 1.0f;
};

// How far right of a road's centre line its traffic drives. A road of 14 m or more has two lanes
// each way: traffic and the bus keep to the outer one and overtaking cars pass in the inner one,
// never crossing the centre line.
float lane_offset(float road_width);

// A point `at` metres along a polyline, with the segment it lies on and how far along it (0..1).
struct RoutePoint {
  glm::vec2 position{0.0f};
  glm::vec2 direction{0.0f, 1.0f};
  int segment = 0;
  float along = 0.0f;
};
RoutePoint point_along(const std::vector<glm::vec2>& line, float at);
float polyline_length(const std::vector<glm::vec2>& line);

// The line with every inner corner replaced by a circular arc of that radius (less where the legs
// are too short), in pieces of at most 14 m: traffic follows bends of 60 m radius without its
// sensors sweeping the oncoming lane. The arc starts and ends corner_tangent metres from the corner.
std::vector<glm::vec2> rounded_corners(const std::vector<glm::vec2>& line, float radius);
float corner_tangent(const std::vector<glm::vec2>& line, std::size_t corner, float radius);

// Every road's centre line: the route first, then each junction's crossing road (through its
// centre, arm end to arm end).
struct RoadLine {
  std::string name;
  std::vector<glm::vec2> line;
};
std::vector<RoadLine> road_lines(const LevelDescription& level);

// The parked cars of the description plus one every `parked_spacing` metres on the far pavement
// (clear of the oncoming lane), kept away from the start, the goal and the crossing roads.
std::vector<ParkedCar> parked_cars(const LevelDescription& level);

// False where a building (its centre, size and heading) would stand on a road or its pavement.
bool building_allowed(const LevelDescription& level, glm::vec2 centre, glm::vec3 size, float yaw_degrees);

// The render settings and the sun; buildings beside rounded bends; the "Finish" obstacles;
// pavements and the footpath nodes on
// them (plain objects under "Footpaths", one chain per pavement strip, ready for the pedestrian
// components).
void add_environment(SceneWriter& w, const Environment& environment);
void add_bend_buildings(SceneWriter& w, const LevelDescription& level);
void add_finish_obstacles(SceneWriter& w, const LevelDescription& level);
void add_footpaths(SceneWriter& w, const LevelDescription& level);

// All of the above and the junctions (level_junctions.h), which it returns: their arms join the
// route's lanes once those exist.
std::vector<BuiltJunction> add_level_features(SceneWriter& w, const LevelDescription& level);

}  // namespace levelgen
