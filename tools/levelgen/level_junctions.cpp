#include "tools/levelgen/level_junctions.h"

#include "tools/levelgen/level.h"
#include "tools/levelgen/level_features.h"
#include "tools/levelgen/parts.h"

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <optional>

namespace levelgen {
namespace {

constexpr float rad2deg = 57.29578f;
// Cars sense a light's zone from 4 to 12 m ahead; the zone is a narrow strip along the lane's
// centre for the last 3 m before the stop line, so that turning cars' sensors never sweep it.
constexpr LightZone light_zone{0.0f, 3.0f, 1.5f};

glm::vec3 at(glm::vec2 p, float y = 0.0f) { return {p.x, y, p.y}; }
float heading(glm::vec2 d) { return std::atan2(d.x, d.y) * rad2deg; }
glm::vec2 right_of(glm::vec2 d) { return glm::normalize(glm::vec2(d.y, -d.x)); }

struct ApproachDesign {
  std::string name;
  glm::vec2 direction;  // of travel toward the centre
};

// The zone sits a little toward the approach's kerb: a car turning right into the lane beside it
// still swings its sensor toward the approach while it straightens, and must not touch the zone.
constexpr float zone_shift = 0.6f;

Approach approach(const JunctionSite& site, const ApproachDesign& a, float road_width) {
  const glm::vec2 stop =
      site.centre - a.direction * junction_stop_line + right_of(a.direction) * (lane_offset(road_width) + zone_shift);
  return {"Light_" + a.name, at(stop), heading(a.direction)};
}

// A tee: the route's two approaches in group A, the single arm's in group B.
std::vector<int> add_tee_lights(SceneWriter& w, const JunctionSite& site, const std::array<Approach, 3>& approaches,
                                float lane_width) {
  const int root = w.object(site.name, 0, {at(site.centre)});
  std::vector<int> zones;
  Json managers = Json::array();
  for (int g = 0; g < 2; ++g) {
    const int group = w.object(g == 0 ? "GroupA" : "GroupB", root);
    Json lights = Json::array();
    for (std::size_t k = g == 0 ? 0 : 2; k < (g == 0 ? 2u : 3u); ++k) {
      const TrafficLightParts light =
          add_traffic_light(w, group, approaches[k].name, approaches[k].stop_line - at(site.centre),
                            approaches[k].heading, lane_width, light_zone);
      lights.push_back(SceneWriter::ref(light.zone, "KrTrafficLghtCtrl"));
      zones.push_back(light.zone);
    }
    w.component(group, "TrafficManager", {{"trafficlights", lights}});
    managers.push_back(SceneWriter::ref(group, "TrafficManager"));
  }
  w.component(root, "KrTrafficControlPoint",
              {{"managers", managers}, {"slowdowntime", 2.0f}, {"cooldowntime", site.cycle}});
  return zones;
}

// The lanes of one arm, trimmed back from the centre. The outbound lane gets a second node soon
// after its first, so that a car turning in heads down its own lane at once instead of cutting
// across the oncoming one.
ArmLanes add_arm_lanes(SceneWriter& w, int parent, const JunctionSite& site, int side, float road_width,
                       const std::string& name) {
  ArmLanes arm;
  arm.present = true;
  const glm::vec2 out_dir = right_of(site.direction) * static_cast<float>(side);
  const float clear = junction_clearance(road_width), lane = lane_offset(road_width);
  const glm::vec2 out_start = site.centre + out_dir * clear + right_of(out_dir) * lane;
  const glm::vec2 out_end = site.arm_end(side) + right_of(out_dir) * lane;
  arm.outbound = add_lane(w, {name + "Out", {at(out_start), at(out_start + out_dir * 12.0f), at(out_end)}}, parent);
  const glm::vec2 in_start = site.arm_end(side) + right_of(-out_dir) * lane;
  const glm::vec2 in_end = site.centre + out_dir * clear + right_of(-out_dir) * lane;
  arm.inbound = add_lane(w, {name + "In", {at(in_start), at(in_end)}}, parent);
  return arm;
}

// The route lane's last node before the junction, and its first node after it.
struct Crossing {
  std::optional<std::size_t> arrival, departure;
};
Crossing crossing(const LaneNodes& lane, glm::vec2 centre, glm::vec2 direction, float clear) {
  Crossing c;
  for (std::size_t i = 0; i < lane.positions.size(); ++i) {
    const glm::vec2 p{lane.positions[i].x, lane.positions[i].z};
    const float ahead = glm::dot(p - centre, direction);
    if (std::abs(glm::dot(p - centre, right_of(direction))) > 8.0f || std::abs(ahead) > 60.0f) continue;
    if (ahead < -clear)
      c.arrival = i;
    else if (ahead > clear && !c.departure)
      c.departure = i;
  }
  return c;
}

void move_node(SceneWriter& w, int node, glm::vec2 to) {
  Json& o = w.objects()[static_cast<std::size_t>(node - 1)];
  const float height = o.contains("position") ? o["position"][1].get<float>() : 0.0f;
  o["position"] = SceneWriter::vec(at(to, height));
}

}  // namespace

glm::vec2 JunctionSite::arm_end(int side) const {
  return centre + right_of(direction) * (static_cast<float>(side) * arm_length);
}

float junction_clearance(float road_width) { return road_width / 2 + 2; }

std::vector<JunctionSite> junction_sites(const LevelDescription& level) {
  std::vector<JunctionSite> sites;
  for (std::size_t k = 0; k < level.junctions.size(); ++k) {
    const JunctionDesign& design = level.junctions[k];
    const RoutePoint p = point_along(level.route, design.at);
    JunctionSite site;
    site.name = "Junction_" + std::to_string(k);
    site.centre = p.position;
    site.direction = p.direction;
    site.right_arm = design.kind != "tee_left";
    site.left_arm = design.kind != "tee_right";
    site.arm_length = design.arm_length;
    site.cycle = design.cycle;
    sites.push_back(site);
  }
  return sites;
}

std::vector<BuiltJunction> add_junctions(SceneWriter& w, const LevelDescription& level) {
  std::vector<BuiltJunction> built;
  const float lane_width = level.road_width / 2;
  for (const JunctionSite& site : junction_sites(level)) {
    BuiltJunction j;
    j.site = site;
    j.road_width = level.road_width;
    j.clearance = junction_clearance(level.road_width);
    // The crossing road, a little above the route so that the two never flicker.
    const glm::vec2 a = site.left_arm ? site.arm_end(-1) : site.centre - right_of(site.direction) * lane_width;
    const glm::vec2 b = site.right_arm ? site.arm_end(1) : site.centre + right_of(site.direction) * lane_width;
    const int road = w.object(site.name + "_Road", 0, {at((a + b) * 0.5f, 0.012f), {0, heading(b - a), 0}});
    add_mesh(w, road, "box", {level.road_width, 0.02f, glm::length(b - a)}, {rgb(60, 60, 64)});

    const glm::vec2 r = right_of(site.direction);
    std::vector<ApproachDesign> approach_designs{{"Route", site.direction}, {"RouteBack", -site.direction}};
    if (site.right_arm) approach_designs.push_back({"RightArm", -r});
    if (site.left_arm) approach_designs.push_back({"LeftArm", r});
    std::vector<Approach> approaches;
    for (const ApproachDesign& s : approach_designs) approaches.push_back(approach(site, s, level.road_width));
    const int markings = w.object(site.name + "_Markings");
    for (std::size_t k = 0; k < approaches.size(); ++k) {
      const glm::vec3 across = at(right_of(approach_designs[k].direction) * zone_shift);  // back to the lane's centre
      visual(w, markings, "StopLine", "box", {lane_width, 0.02f, 0.4f}, {rgb(240, 240, 235)},
             {approaches[k].stop_line - across + glm::vec3(0, 0.03f, 0), {0, approaches[k].heading, 0}});
    }
    if (approaches.size() == 4) {
      const JunctionParts parts =
          add_junction(w, site.name, at(site.centre), {approaches[0], approaches[1], approaches[2], approaches[3]},
                       lane_width, light_zone, site.cycle);
      for (const TrafficLightParts& l : parts.lights) j.lights.push_back(l.zone);
    } else {
      j.lights = add_tee_lights(w, site, {approaches[0], approaches[1], approaches[2]}, lane_width);
    }

    const int lanes = w.object(site.name + "_Lanes");
    if (site.right_arm) j.right = add_arm_lanes(w, lanes, site, 1, level.road_width, site.name + "_Right");
    if (site.left_arm) j.left = add_arm_lanes(w, lanes, site, -1, level.road_width, site.name + "_Left");
    // Straight across until the route's lanes give the right turns.
    if (j.right.present && j.left.present) {
      connect(w, j.right.inbound.last(), {j.left.outbound.first()});
      connect(w, j.left.inbound.last(), {j.right.outbound.first()});
    }
    built.push_back(j);
  }
  return built;
}

void join_route_lanes(SceneWriter& w, const std::vector<BuiltJunction>& junctions, const LaneNodes& forward,
                      const LaneNodes& backward) {
  for (const BuiltJunction& j : junctions) {
    const Crossing f = crossing(forward, j.site.centre, j.site.direction, j.clearance);
    const Crossing b = crossing(backward, j.site.centre, -j.site.direction, j.clearance);
    // The route lane's nodes either side move up to the junction's edges, so that turning cars
    // leave the lane at the junction, never before the light's zone; the arrival loses its
    // NextNode, which keeps a spawn cage off the node before it.
    const auto straight_then = [&](const LaneNodes& lane, const Crossing& c, const ArmLanes& arm, glm::vec2 direction) {
      if (!c.arrival || !c.departure) return;
      const glm::vec2 side = right_of(direction) * lane_offset(j.road_width);
      move_node(w, lane.nodes[*c.arrival], j.site.centre - direction * j.clearance + side);
      move_node(w, lane.nodes[*c.departure], j.site.centre + direction * j.clearance + side);
      w.fields(lane.nodes[*c.arrival], "KrNodeManager").erase("NextNode");
      // Nodes left inside the junction are never reached: dormant, the passes and the spawner skip them.
      for (std::size_t i = *c.arrival + 1; i < *c.departure; ++i) w.set_active(lane.nodes[i], false);
      std::vector<int> branches{lane.nodes[*c.departure]};
      if (arm.present) branches.push_back(arm.outbound.first());
      connect(w, lane.nodes[*c.arrival], branches);
    };
    straight_then(forward, f, j.right, j.site.direction);
    straight_then(backward, b, j.left, -j.site.direction);
    // The arms' arrivals: straight across first where there is an arm opposite, then right.
    const auto arrive = [&](const ArmLanes& arm, const ArmLanes& opposite, const LaneNodes& lane, const Crossing& c) {
      if (!arm.present || !c.departure) return;
      std::vector<int> branches;
      if (opposite.present) branches.push_back(opposite.outbound.first());
      branches.push_back(lane.nodes[*c.departure]);
      connect(w, arm.inbound.last(), branches);
    };
    arrive(j.right, j.left, forward, f);
    arrive(j.left, j.right, backward, b);
  }
}

}  // namespace levelgen
