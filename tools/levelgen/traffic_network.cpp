/*
 * Writes lanes and light-controlled junctions into a scene as objects whose components refer to
 * one another by id. A road's centre line goes through lane_line to become a lane's line, and
 * add_lane turns that into a chain of nodes. The ids it returns are what link and connect need to
 * join chains, so they come after it. Lights are wired from the bottom up, lamps, light, group,
 * control point, because each level stores references to the one below.
 */
#include "tools/levelgen/traffic_network.h"

#include "tools/levelgen/parts.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace levelgen {
namespace {

// Node markers: faint, so the lanes show in the window without hiding the road.
const glm::vec4 marker_colour{0.2f, 0.85f, 1.0f, 0.25f};

Json node_material() {
  return {{"color", SceneWriter::vec(marker_colour)}, {"transparent", true}};
}

// Drops the height, so a climbing road still gets a level offset: driving along +Z gives +X. A
// purely vertical or zero `d` has no direction to normalize.
glm::vec3 right_of(glm::vec3 d) { return glm::normalize(glm::vec3(d.z, 0.0f, -d.x)); }

}  // namespace

// Needs at least two points, neighbours apart on the ground, and no exact reversal, where the two
// normals would cancel out.
std::vector<glm::vec3> lane_line(const std::vector<glm::vec3>& road, float offset) {
  std::vector<glm::vec3> out;
  for (std::size_t i = 0; i < road.size(); ++i) {
    const glm::vec3 in = i > 0 ? right_of(road[i] - road[i - 1]) : right_of(road[1] - road[0]);
    const glm::vec3 next = i + 1 < road.size() ? right_of(road[i + 1] - road[i]) : in;
    // The mitre: along the mean of both sides' normals, long enough to keep the lane's width.
    const glm::vec3 mean = glm::normalize(in + next);
    // At a right-angle bend the dot product is 0.707, so an offset of 2.25 moves the point 3.18
    // along the diagonal, which is 2.25 from both legs. On a straight it is 1.
    out.push_back(road[i] + mean * (offset / glm::dot(mean, in)));
  }
  return out;
}

LaneNodes add_lane(SceneWriter& w, const Lane& lane, int parent) {
  LaneNodes out;
  out.path = w.object(lane.name, parent);
  w.component(out.path, "KrNodeSystem", {{"GetOverTakeMethod", lane.overtaking}, {"NodeMat", node_material()}});
  // Keeps `nodes` and `positions` in step, so one index serves both.
  const auto add_node = [&](glm::vec3 p) {
    const int id = w.object("Node", out.path, {p});
    w.component(id, "MeshRenderer",
                {{"mesh", {{"shape", "sphere"}, {"size", SceneWriter::vec(glm::vec3(0.6f))}}},
                 {"material", node_material()},
                 {"cast_shadows", false}});
    w.component(id, "KrNodeManager", {{"Sensitivity", lane.sensitivity}});
    out.nodes.push_back(id);
    out.positions.push_back(p);
  };
  for (std::size_t i = 0; i < lane.points.size(); ++i) {
    add_node(lane.points[i]);
    if (i + 1 == lane.points.size()) break;
    const glm::vec3 a = lane.points[i], b = lane.points[i + 1];
    // 50 m at a spacing of 20 gives 3 pieces, hence two extra nodes 16.7 m apart. The spacing must
    // be above zero.
    const int pieces = static_cast<int>(std::ceil(glm::length(b - a) / lane.spacing));
    for (int k = 1; k < pieces; ++k) add_node(a + (b - a) * (static_cast<float>(k) / static_cast<float>(pieces)));
  }
  // The last node gets no NextNode here; the caller joins it with link or connect, or leaves the
  // lane to end there.
  for (std::size_t i = 0; i + 1 < out.nodes.size(); ++i) link(w, out.nodes[i], out.nodes[i + 1]);
  return out;
}

void link(SceneWriter& w, int node, int next) {
  w.fields(node, "KrNodeManager")["NextNode"] = SceneWriter::ref(next, "KrNodeManager");
}

void connect(SceneWriter& w, int node, const std::vector<int>& branches) {
  Json list = Json::array();
  for (int b : branches) list.push_back(SceneWriter::ref(b, "KrNodeManager"));
  w.fields(node, "KrNodeManager")["ConnectedNode"] = list;
}

TrafficLightParts add_traffic_light(SceneWriter& w, int parent, const std::string& name, glm::vec3 stop_line,
                                    float heading, float lane_width, LightZone zone) {
  TrafficLightParts out;
  // Turned by the heading, the zone's local +Z is the driving direction, so negative z below lies
  // on the side of the arriving cars.
  out.zone = w.object(name, parent, {stop_line, {0, heading, 0}});
  w.set_tag(out.zone, "TrafficLight");
  // With no setback and a length of 3 the centre is at z = -1.5, and the box runs from -3 up to
  // the line.
  add_box_collider(w, out.zone, {zone.width, 3.0f, zone.length}, {0, 1.5f, -zone.setback - zone.length / 2}, true);

  // The pole on the right kerb at the stop line, its lamps facing the waiting traffic.
  const float kerb = lane_width * 0.5f + 0.9f;
  visual(w, out.zone, "Pole", "cylinder", {0.18f, 4.0f, 0.18f}, {rgb(70, 72, 76)}, {{kerb, 2.0f, 0}});
  visual(w, out.zone, "Head", "box", {0.45f, 1.5f, 0.35f}, {rgb(28, 28, 30)}, {{kerb, 4.35f, 0}});
  const struct {
    const char* name;
    float height;
    glm::vec4 unlit, lit;
  } lamps[3] = {{"Red", 4.8f, rgb(60, 12, 12), {1.0f, 0.1f, 0.05f, 1}},
                {"Yellow", 4.35f, rgb(60, 45, 10), {1.0f, 0.75f, 0.05f, 1}},
                {"Green", 3.9f, rgb(10, 50, 20), {0.1f, 1.0f, 0.3f, 1}}};
  int lit[3];
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 at{kerb, lamps[i].height, -0.19f};
    visual(w, out.zone, std::string(lamps[i].name) + "Lens", "sphere", glm::vec3(0.3f), {lamps[i].unlit}, {at});
    // The lit lamp covers its lens; the light switches it.
    lit[i] = visual(w, out.zone, std::string(lamps[i].name) + "Light", "sphere", glm::vec3(0.34f),
                    {lamps[i].lit, lamps[i].lit}, {at});
    // All three start dark, leaving just the lenses visible.
    w.set_active(lit[i], false);
  }
  out.red = lit[0];
  out.yellow = lit[1];
  out.green = lit[2];
  w.component(out.zone, "KrTrafficLghtCtrl",
              {{"RedLight", SceneWriter::ref(out.red)},
               {"Greenlight", SceneWriter::ref(out.green)},
               {"YellowLight", SceneWriter::ref(out.yellow)}});
  return out;
}

JunctionParts add_junction(SceneWriter& w, const std::string& name, glm::vec3 centre,
                           const std::array<Approach, 4>& approaches, float lane_width, LightZone zone,
                           float cooldowntime, float slowdowntime) {
  JunctionParts out;
  out.root = w.object(name, 0, {centre});
  for (int g = 0; g < 2; ++g) {
    out.groups[g] = w.object(g == 0 ? "GroupA" : "GroupB", out.root);
    Json lights = Json::array();
    for (int k = 0; k < 2; ++k) {
      const Approach& a = approaches[static_cast<std::size_t>(g * 2 + k)];
      TrafficLightParts& light = out.lights[static_cast<std::size_t>(g * 2 + k)];
      // The root stands unrotated at `centre`, so subtracting it makes the stop line local while
      // the heading stays as it is.
      light = add_traffic_light(w, out.groups[g], a.name, a.stop_line - centre, a.heading, lane_width, zone);
      lights.push_back(SceneWriter::ref(light.zone, "KrTrafficLghtCtrl"));
    }
    w.component(out.groups[g], "TrafficManager", {{"trafficlights", lights}});
  }
  w.component(out.root, "KrTrafficControlPoint",
              {{"managers", Json::array({SceneWriter::ref(out.groups[0], "TrafficManager"),
                                         SceneWriter::ref(out.groups[1], "TrafficManager")})},
               {"slowdowntime", slowdowntime},
               {"cooldowntime", cooldowntime}});
  return out;
}

}  // namespace levelgen
