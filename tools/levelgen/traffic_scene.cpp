#include "tools/levelgen/traffic_scene.h"

#include "tools/levelgen/node_pass.h"
#include "tools/levelgen/parts.h"
#include "tools/levelgen/traffic_cars.h"
#include "tools/levelgen/traffic_network.h"
#include "tools/levelgen/traffic_spawner.h"

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace levelgen {
namespace {

constexpr float rad2deg = 57.29578f;
constexpr float road_width = 9.0f;                 // two lanes, driven on the right
constexpr float lane_width = road_width / 2;
constexpr float lane_offset = road_width / 4;      // lane centre, right of the road's centre line
constexpr float junction_clear = road_width / 2 + 2;  // lanes end and start this far from a junction's centre
// Cars sense a light's zone from 4 to 12 m ahead of them, and cars turning at the junction sweep
// their sensors over the other approaches up to about 20 m from the centre: the lights stand back
// beyond that, each zone a narrow strip along its lane's centre for the last 3 m before the line.
constexpr float stop_line = 22.0f;  // from the junction's centre
constexpr LightZone light_zone{0.0f, 3.0f, 1.5f};

// Layout, seen from above with +Z north: a 300 × 200 m loop whose south side is crossed at the
// light-controlled junction by an avenue to the north, which ends in a turning circle, and a spur
// to the south, which ends in a dead end.
const glm::vec3 junction{0, 0, -100}, avenue_end{0, 0, 40}, dead_end{0, 0, -220};
const glm::vec3 turning_centre = avenue_end + glm::vec3(0, 0, 12);
constexpr float turning_radius = 12.0f;  // of the lane round the circle

struct Road {
  std::string name;
  std::vector<glm::vec3> line;  // centre line
  bool to_junction;             // every road starts at the junction
  std::string overtaking;
};

// The line with each inner corner replaced by a curve from `radius` before it to `radius` after
// it, in pieces of at most 14 m: the nodes then follow the curve closely (cars cut the chords), and
// the sensors of cars in a wide bend stay out of the oncoming lane.
std::vector<glm::vec3> rounded(const std::vector<glm::vec3>& line, float radius) {
  std::vector<glm::vec3> out{line.front()};
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const glm::vec3 a = line[i] - glm::normalize(line[i] - line[i - 1]) * radius;
    const glm::vec3 c = line[i] + glm::normalize(line[i + 1] - line[i]) * radius;
    const int pieces = static_cast<int>(std::ceil(radius * 1.6f / 14.0f));  // a quarter circle is 1.57 r
    for (int k = 0; k <= pieces; ++k) {
      const float s = static_cast<float>(k) / static_cast<float>(pieces);
      out.push_back((1 - s) * (1 - s) * a + 2 * s * (1 - s) * line[i] + s * s * c);
    }
  }
  out.push_back(line.back());
  return out;
}

const Road roads[] = {
    {"Loop", rounded({junction, {-150, 0, -100}, {-150, 0, 100}, {150, 0, 100}, {150, 0, -100}, junction}, 60.0f),
     true, "None"},
    {"Avenue", {junction, avenue_end}, false, "Left"},  // the one stretch where overtaking is allowed
    {"Spur", {junction, dead_end}, false, "None"},
};

float heading(glm::vec3 d) { return std::atan2(d.x, d.z) * rad2deg; }
glm::vec3 right_of(glm::vec3 d) { return glm::normalize(glm::vec3(d.z, 0.0f, -d.x)); }

// Moves the ends of a lane back from the junction. A lane leaving the junction gets a second node
// soon after its first: a car that turns in heads down its own lane at once instead of cutting
// across the oncoming one.
std::vector<glm::vec3> trimmed(std::vector<glm::vec3> line, bool start, bool end) {
  if (end) line.back() -= glm::normalize(line.back() - line[line.size() - 2]) * junction_clear;
  if (start) {
    const glm::vec3 d = glm::normalize(line[1] - line[0]);
    line.front() += d * junction_clear;
    line.insert(line.begin() + 1, line.front() + d * 12.0f);
  }
  return line;
}

struct Lanes {
  LaneNodes forward, backward;  // along the road's line, and against it
};

void add_ground_and_roads(SceneWriter& w) {
  const int ground = w.object("Ground", 0, {{0, -0.5f, 0}});
  add_box_collider(w, ground, {800, 1, 800});
  visual(w, ground, "Grass", "box", {800, 0.02f, 800}, {rgb(92, 140, 70)}, {{0, 0.5f, 0}});
  const int parent = w.object("Roads");
  const Look asphalt{rgb(60, 60, 64)};
  float lift = 0.01f;  // crossing roads at slightly different heights do not flicker
  for (const Road& road : roads) {
    Json points = Json::array();
    for (glm::vec3 p : road.line) points.push_back(SceneWriter::vec(p));
    const int id = w.object(road.name, parent, {{0, lift, 0}});
    w.component(id, "MeshRenderer", {{"mesh", {{"shape", "road"}, {"points", points}, {"width", road_width}}},
                                     {"material", {{"color", SceneWriter::vec(asphalt.color)}}}});
    lift += 0.002f;
  }
  const float circle = 2 * (turning_radius + lane_width);
  visual(w, parent, "TurningCircle", "cylinder", {circle, 0.02f, circle}, asphalt,
         {turning_centre + glm::vec3(0, lift, 0)});
  solid_box(w, 0, "DeadEndBarrier", {dead_end + glm::vec3(0, 0.6f, -8)}, {road_width + 1, 1.2f, 0.6f},
            {rgb(230, 80, 30)});
}

std::map<std::string, Lanes> add_lanes(SceneWriter& w) {
  std::map<std::string, Lanes> lanes;
  const int parent = w.object("Lanes");
  for (const Road& road : roads) {
    std::vector<glm::vec3> forward = trimmed(lane_line(road.line, lane_offset), true, road.to_junction);
    if (road.name == "Avenue")  // on round the turning circle, east, north and west of its centre
      for (glm::vec3 side : {glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(-1, 0, 0)})
        forward.push_back(turning_centre + side * turning_radius);
    const std::vector<glm::vec3> back(road.line.rbegin(), road.line.rend());
    Lanes& l = lanes[road.name];
    l.forward = add_lane(w, {road.name + "Forward", forward, road.overtaking}, parent);
    l.backward = add_lane(w, {road.name + "Backward", trimmed(lane_line(back, lane_offset), road.to_junction, true),
                              road.overtaking},
                          parent);
  }
  link(w, lanes["Avenue"].forward.last(), lanes["Avenue"].backward.first());
  // The junction's arrivals: straight on first, then right. No left turns: a car turning left and
  // an oncoming one going straight would sense each other in the middle and both wait for good.
  // The loop's forward lane leaves westward and comes back from the east; its backward lane the
  // other way round. The spur's forward lane ends at the dead end.
  const int from_west = lanes["Loop"].backward.last(), from_east = lanes["Loop"].forward.last();
  const int from_north = lanes["Avenue"].backward.last(), from_south = lanes["Spur"].backward.last();
  const int to_west = lanes["Loop"].forward.first(), to_east = lanes["Loop"].backward.first();
  const int to_north = lanes["Avenue"].forward.first(), to_south = lanes["Spur"].forward.first();
  connect(w, from_west, {to_east, to_south});
  connect(w, from_east, {to_west, to_north});
  connect(w, from_north, {to_south, to_west});
  connect(w, from_south, {to_north, to_east});
  return lanes;
}

Approach approach(const std::string& name, glm::vec3 direction) {
  const glm::vec3 d = glm::normalize(direction);
  return {name, junction - d * stop_line + right_of(d) * lane_offset, heading(d)};
}

void add_lights(SceneWriter& w) {
  // Group A: the loop both ways; group B: the avenue and the spur.
  const std::array<Approach, 4> approaches{approach("FromWest", {1, 0, 0}), approach("FromEast", {-1, 0, 0}),
                                           approach("FromNorth", {0, 0, -1}), approach("FromSouth", {0, 0, 1})};
  add_junction(w, "Junction", junction, approaches, lane_width, light_zone);
  for (const Approach& a : approaches)
    visual(w, 0, "StopLine" + a.name, "box", {lane_width, 0.02f, 0.4f}, {rgb(240, 240, 235)},
           {a.stop_line + glm::vec3(0, 0.03f, 0), {0, a.heading, 0}});
}

// A car standing on node `index` of a lane, facing and driving to the next node.
CarPlacement car_on(const LaneNodes& lane, std::size_t index, CarKind kind) {
  const glm::vec3 here = lane.positions[index], next = lane.positions[index + 1];
  return {kind, {here, {0, heading(next - here), 0}}, lane.nodes[index + 1]};
}

void add_camera_and_sun(SceneWriter& w) {
  const glm::vec3 eye{55, 60, -175}, look{0, 0, -95};
  const glm::vec3 d = look - eye;
  const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * rad2deg;
  const int camera = w.object("Camera", 0, {eye, {pitch, heading(d), 0}});
  w.component(camera, "Camera", {{"field_of_view", 60}, {"far_clip", 1500}});
  const int sun = w.object("Sun", 0, {{}, {50, -30, 0}});
  w.component(sun, "Light");
}

}  // namespace

std::string write_traffic_test_scene() {
  SceneWriter w;
  add_ground_and_roads(w);
  std::map<std::string, Lanes> lanes = add_lanes(w);
  add_lights(w);
  add_camera_and_sun(w);

  // Traffic on most lanes, and pools of cars and motorcycles in the same "AI" root spawned around
  // an observer standing where the camera looks from, all steered by the parallel pass.
  const int cars = add_traffic_cars(w, {car_on(lanes["Loop"].forward, 2, CarKind::saloon),
                                        car_on(lanes["Loop"].forward, 22, CarKind::van),
                                        car_on(lanes["Loop"].forward, 40, CarKind::small_car),
                                        car_on(lanes["Loop"].backward, 3, CarKind::saloon),
                                        car_on(lanes["Loop"].backward, 30, CarKind::small_car),
                                        car_on(lanes["Avenue"].forward, 1, CarKind::van),
                                        car_on(lanes["Avenue"].backward, 2, CarKind::small_car),
                                        car_on(lanes["Spur"].backward, 1, CarKind::saloon)});
  // Spawn points and pooled cars look the player up as they are created.
  w.set_tag(w.object("Observer", 0, {{55, 0, -175}}), "Player");
  add_traffic_system(w, {10, 10, cars});

  apply_node_passes(w);
  return w.dump();
}

}  // namespace levelgen
