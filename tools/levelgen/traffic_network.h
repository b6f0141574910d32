#pragma once
// The traffic network's building blocks: lanes of waypoint nodes, junction links, traffic lights
// and light-controlled junctions. Node names, tags and lists are left to the node pass
// (node_pass.h), which runs on the finished scene.
#include "tools/levelgen/scene_writer.h"

#include <array>
#include <string>
#include <vector>

namespace levelgen {

// One direction of travel: a path object at the origin whose children are the nodes.
struct Lane {
  std::string name;
  std::vector<glm::vec3> points;           // the lane's centre line in driving order
  std::string overtaking = "None";         // the path's GetOverTakeMethod: "Left", "Right" or "None"
  float spacing = 20.0f;                   // largest gap between neighbouring nodes
  float sensitivity = 40.0f;               // nodes this near a light never become spawn points
};

struct LaneNodes {
  int path = 0;
  std::vector<int> nodes;  // in driving order, each one's NextNode the following one
  std::vector<glm::vec3> positions;  // of the nodes
  int first() const { return nodes.front(); }
  int last() const { return nodes.back(); }
};

// The lane's nodes: one at every point of the centre line and more between them so that no gap
// exceeds the spacing. Each carries a marker drawn with the path's node material.
LaneNodes add_lane(SceneWriter& w, const Lane& lane, int parent = 0);

// Makes `next` the node that follows `node` (lanes that join end to start).
void link(SceneWriter& w, int node, int next);

// Makes `node` a junction whose branches are the given nodes, the first being the one taken when
// the follower may not draw (see the node advance rule).
void connect(SceneWriter& w, int node, const std::vector<int>& branches);

// The centre line of the lane `offset` to the right of a road's centre line (left when negative),
// corners mitred.
std::vector<glm::vec3> lane_line(const std::vector<glm::vec3>& road, float offset);

struct TrafficLightParts {
  int zone = 0;  // tag "TrafficLight", trigger and KrTrafficLghtCtrl
  int red = 0, yellow = 0, green = 0;
};

// Where a light's zone lies on its lane, before the stop line.
struct LightZone {
  float setback = 0.0f;  // metres from the stop line to the zone's near end
  float length = 8.0f;
  float width = 3.0f;    // across the lane, centred on it; narrow zones stay clear of the lanes beside
};

// A light for one approach lane. `stop_line` is where the lane centre crosses the stop line and
// `heading` the driving direction (degrees, 0 along +Z, positive toward +X); the pole stands on the
// right kerb at the stop line.
TrafficLightParts add_traffic_light(SceneWriter& w, int parent, const std::string& name, glm::vec3 stop_line,
                                    float heading, float lane_width, LightZone zone = {});

struct Approach {
  std::string name;
  glm::vec3 stop_line{0.0f};
  float heading = 0.0f;
};

struct JunctionParts {
  int root = 0;                   // KrTrafficControlPoint
  std::array<int, 2> groups{};    // TrafficManager
  std::array<TrafficLightParts, 4> lights{};
};

// A junction whose control point hands the phase in turn to group A (the first two approaches, one
// road) and group B (the other two, the crossing road).
JunctionParts add_junction(SceneWriter& w, const std::string& name, glm::vec3 centre,
                           const std::array<Approach, 4>& approaches, float lane_width, LightZone zone = {},
                           float cooldowntime = 30.0f, float slowdowntime = 2.0f);

}  // namespace levelgen
