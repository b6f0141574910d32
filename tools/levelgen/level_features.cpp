/*
 * Works out the geometry of a level's roads and writes the scenery that depends on it into the
 * scene. Distances along the route go through point_along, which junction_sites also uses;
 * road_lines builds on those sites, and the building and footpath checks measure against its
 * lines. The roads are worked out anew from the description on each call, so the description has
 * to be final before the first one. Plan points are vec2 holding world x and z, and at() lifts
 * them into the world. add_level_features runs the writing steps in order and returns the
 * junctions, whose arms still have to be joined to the route's lanes.
 */
#include "tools/levelgen/level_features.h"

#include "tools/levelgen/level.h"
#include "tools/levelgen/parts.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace levelgen {
namespace {

constexpr float rad2deg = 57.29578f;
constexpr float pavement_width = 3.0f;
constexpr float footpath_spacing = 8.0f;
// 2.3 m from the kerb, which leaves 0.7 m to the pavement's outer edge.
constexpr float footpath_offset = pavement_width - 0.7f;  // from the kerb, clear of cars parked on the pavement

glm::vec3 at(glm::vec2 p, float y = 0.0f) { return {p.x, y, p.y}; }
// Degrees from +Z toward +X: (0, 1) gives 0 and (1, 0) gives 90.
float heading(glm::vec2 d) { return std::atan2(d.x, d.y) * rad2deg; }
// For travel along +Z, (0, 1), this is +X, (1, 0). The direction may have any length except zero,
// which cannot be normalised.
glm::vec2 right_of(glm::vec2 d) { return glm::normalize(glm::vec2(d.y, -d.x)); }

float distance_to_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  // The clamp keeps the nearest point between the ends. a and b must differ, as their squared
  // distance is the divisor.
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}

float distance_to_line(glm::vec2 p, const std::vector<glm::vec2>& line) {
  float best = 1e9f;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, distance_to_segment(p, line[i], line[i + 1]));
  return best;
}

float distance_to_roads(glm::vec2 p, const std::vector<RoadLine>& roads) {
  float best = 1e9f;
  for (const RoadLine& road : roads) best = std::min(best, distance_to_line(p, road.line));
  return best;
}

// The turn at each inner point of a line, in degrees.
float turn_at(const std::vector<glm::vec2>& line, std::size_t i) {
  // i must be an inner index, with a neighbour on both sides.
  const glm::vec2 a = glm::normalize(line[i] - line[i - 1]), b = glm::normalize(line[i + 1] - line[i]);
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; hence
  // the clamp.
  return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)) * rad2deg;
}

// The line moved sideways by `offset` (right of its direction when positive), corners mitred.
std::vector<glm::vec2> offset_line(const std::vector<glm::vec2>& line, float offset) {
  std::vector<glm::vec2> out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The end points have one neighbour and use that segment's direction alone. The line needs at
    // least two points.
    const glm::vec2 in = right_of(i > 0 ? line[i] - line[i - 1] : line[1] - line[0]);
    const glm::vec2 next = i + 1 < line.size() ? right_of(line[i + 1] - line[i]) : in;
    const glm::vec2 mean = glm::normalize(in + next);
    // Dividing by the cosine of half the turn keeps both legs at the full offset. At a 90 degree
    // corner an offset of 4 moves the point 4 / 0.707 = 5.66 m along the mean direction.
    out.push_back(line[i] + mean * (offset / glm::dot(mean, in)));
  }
  return out;
}

}  // namespace

// On a wide road this is the middle of the outer of two lanes: 14 m gives 5.25. A 9 m road gives
// 2.25, the middle of its single lane.
float lane_offset(float road_width) { return road_width >= 14.0f ? road_width * 3 / 8 : road_width / 4; }

float polyline_length(const std::vector<glm::vec2>& line) {
  float length = 0.0f;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) length += glm::length(line[i + 1] - line[i]);
  return length;
}

RoutePoint point_along(const std::vector<glm::vec2>& line, float at) {
  RoutePoint p;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const glm::vec2 d = line[i + 1] - line[i];
    const float length = glm::length(d);
    // The last segment takes whatever is left, so a distance past the end gives the end point, and
    // the clamp below turns a negative one into the start. A distance exactly on a corner belongs
    // to the segment before it.
    if (at <= length || i + 2 == line.size()) {
      p.segment = static_cast<int>(i);
      p.along = std::clamp(at / length, 0.0f, 1.0f);
      p.position = line[i] + d * p.along;
      p.direction = d / length;
      return p;
    }
    at -= length;
  }
  // Reached with fewer than two points: the default pose at the origin, facing +Z.
  return p;
}

float corner_tangent(const std::vector<glm::vec2>& line, std::size_t i, float radius) {
  return radius * std::tan(turn_at(line, i) / rad2deg / 2);
}

// Each corner becomes an arc touching both legs. A 90 degree corner with radius 40 starts its arc
// 40 m before the corner; the arc is 62.8 m long and is cut into 5 pieces of about 12.6 m.
std::vector<glm::vec2> rounded_corners(const std::vector<glm::vec2>& line, float radius) {
  if (radius <= 0.0f || line.size() < 3) return line;
  std::vector<glm::vec2> out{line.front()};
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const float turn = turn_at(line, i) / rad2deg;
    // An almost straight point is dropped from the result; its tiny turn would make the division
    // by tan(turn / 2) below blow up.
    if (turn < 1e-3f) continue;
    const glm::vec2 in = glm::normalize(line[i] - line[i - 1]), out_dir = glm::normalize(line[i + 1] - line[i]);
    // Legs too short for the radius get the largest arc that fits in half of each.
    const float tangent = std::min({corner_tangent(line, i, radius), glm::length(line[i] - line[i - 1]) * 0.5f,
                                    glm::length(line[i + 1] - line[i]) * 0.5f});
    // The radius that fits the shortened tangent: two 20 m legs at 90 degrees allow a tangent of
    // 10, so the radius falls to 10 whatever was asked for.
    const float r = tangent / std::tan(turn / 2);
    const glm::vec2 start = line[i] - in * tangent;
    // A negative cross product means a right turn, as from (0, 1) to (1, 0), so the centre lies to
    // the right.
    const glm::vec2 towards_centre = (in.x * out_dir.y - in.y * out_dir.x) < 0.0f ? right_of(in) : -right_of(in);
    const glm::vec2 centre = start + towards_centre * r;
    const int pieces = std::max(1, static_cast<int>(std::ceil(r * turn / 14.0f)));
    for (int k = 0; k <= pieces; ++k) {
      const float a = turn * static_cast<float>(k) / static_cast<float>(pieces);
      // a = 0 gives the arc's start on the incoming leg, a = turn its end on the outgoing one.
      const glm::vec2 p = centre + r * (-towards_centre * std::cos(a) + in * std::sin(a));
      // Two corners that each take half of a shared leg meet at its middle. Keeping both points
      // would leave a segment of no length, whose direction is undefined.
      if (glm::length(p - out.back()) > 0.01f) out.push_back(p);
    }
  }
  out.push_back(line.back());
  return out;
}

// The route is entry 0. A tee's road starts at the junction's centre, because arm_end(0) is the
// centre.
std::vector<RoadLine> road_lines(const LevelDescription& level) {
  std::vector<RoadLine> roads{{"Route", level.route}};
  for (const JunctionSite& site : junction_sites(level))
    roads.push_back({site.name, {site.arm_end(site.left_arm ? -1 : 0), site.arm_end(site.right_arm ? 1 : 0)}});
  return roads;
}

std::vector<ParkedCar> parked_cars(const LevelDescription& level) {
  std::vector<ParkedCar> cars = level.parked;
  // Also keeps the loop below finite, since it advances by the spacing.
  if (level.parked_spacing <= 0.0f) return cars;
  const std::vector<JunctionSite> sites = junction_sites(level);
  const float length = polyline_length(level.route);
  // With a 230 m route and a spacing of 60, the places tried are 35, 95 and 155. A place that is
  // not clear is skipped, not moved. Cars listed in the description are kept as given.
  for (float s = 35.0f; s < length - 50.0f; s += level.parked_spacing) {
    const RoutePoint p = point_along(level.route, s);
    // Off the road they may stand in bends too; the crossing roads and the bollards on that side
    // stay clear.
    bool clear = true;
    for (const JunctionSite& site : sites)
      if (glm::length(site.centre - p.position) < 30.0f) clear = false;
    for (const FinishObstacle& o : level.finish_obstacles)
      if (o.side == "left" && std::abs(o.at - s) < 4.0f) clear = false;
    // On the pavement, clear of the oncoming lane.
    if (clear) cars.push_back({p.segment, p.along, 1.0f});
  }
  return cars;
}

bool building_allowed(const LevelDescription& level, glm::vec2 centre, glm::vec3 size, float yaw_degrees) {
  // Samples of every road's centre line, tested against the building's box in its own frame.
  const float yaw = yaw_degrees / rad2deg;
  // The building's own axes in plan, matching heading(): at 90 degrees its z axis points along +X.
  const glm::vec2 x_axis{std::cos(yaw), -std::sin(yaw)}, z_axis{std::sin(yaw), std::cos(yaw)};
  // Half the road, the pavement and half a metre: 8 m from the centre line for a 9 m road. The
  // arms of junctions count as equally wide.
  const float clearance = level.road_width / 2 + pavement_width + 0.5f;
  for (const RoadLine& road : road_lines(level))
    for (std::size_t i = 0; i + 1 < road.line.size(); ++i) {
      const glm::vec2 a = road.line[i], d = road.line[i + 1] - a;
      // The count is rounded down, so samples on legs of 2 m or more lie from 2 to just under 4 m
      // apart.
      const int steps = std::max(1, static_cast<int>(glm::length(d) / 2.0f));
      for (int k = 0; k <= steps; ++k) {
        const glm::vec2 p = a + d * (static_cast<float>(k) / static_cast<float>(steps)) - centre;
        const glm::vec2 local{glm::dot(p, x_axis), glm::dot(p, z_axis)};
        // How far the sample lies beyond the box on each axis, 0 within its extent; the length of
        // this is the distance to the box.
        const glm::vec2 outside = glm::max(glm::abs(local) - glm::vec2(size.x, size.z) * 0.5f, glm::vec2(0.0f));
        if (glm::length(outside) < clearance) return false;
      }
    }
  return true;
}

void add_bend_buildings(SceneWriter& w, const LevelDescription& level) {
  // The level's scenery lines the straight segments; the short pieces of a rounded bend get theirs
  // here, a few metres apart at least, sized and coloured by a hash of the seed and the place.
  int buildings = 0;
  // Looks for a root object written earlier, so the plain scenery has to be in the writer before
  // this runs. The id stays 0 if there is none.
  for (const Json& o : w.objects())
    if (o["name"] == "Buildings" && !o.contains("parent")) buildings = o["id"].get<int>();
  const auto& r = level.route;
  std::vector<glm::vec2> placed;
  for (std::size_t i = 1; i + 1 < r.size(); ++i) {
    // Rounded pieces are at most 14 m long, so the 24 m limit passes them and skips points next to
    // a long straight leg.
    if (turn_at(r, i) < 3.0f || glm::length(r[i] - r[i - 1]) > 24.0f || glm::length(r[i + 1] - r[i]) > 24.0f) continue;
    const glm::vec2 d = glm::normalize(r[i + 1] - r[i - 1]);
    for (int k = -1; k <= 1; k += 2) {
      // Seed, point index and side fix the starting value, so the same description gives the same
      // sizes. Unsigned arithmetic wraps by design.
      std::uint32_t h = level.seed * 2654435761u ^ static_cast<std::uint32_t>(i * 40503u + (k + 1) * 977u);
      const auto next = [&h](float a, float b) {
        h = h * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a fraction from 0 to just under 1. Each draw
        // advances h, so adding one changes those after it.
        return a + (b - a) * static_cast<float>(h >> 8) / 16777216.0f;
      };
      const glm::vec3 size{next(8, 12), next(6, 22), next(9, 13)};
      // The face toward the road stands 6 m behind the kerb whatever the width drawn.
      const glm::vec2 p = r[i] + right_of(d) * (static_cast<float>(k) * (level.road_width / 2 + 6.0f + size.x / 2));
      const bool crowded =
          std::any_of(placed.begin(), placed.end(), [&](glm::vec2 q) { return glm::length(q - p) < 14.0f; });
      // The check covers the other parts of the bend and the junction arms too, not just the road
      // at this point.
      if (crowded || !building_allowed(level, p, size, heading(d))) continue;
      placed.push_back(p);
      const glm::vec4 colour = rgb(150 + int(next(0, 80)), 140 + int(next(0, 70)), 130 + int(next(0, 60)));
      solid_box(w, buildings, "Building", {at(p, size.y / 2), {0, heading(d), 0}}, size, {colour});
    }
  }
}

void add_environment(SceneWriter& w, const Environment& e) {
  const int id = w.object("Environment");
  w.component(id, "RenderSettings",
              {{"ambient_color", SceneWriter::vec(e.ambient)},
               {"fog_color", SceneWriter::vec(e.fog_color)},
               {"fog_density", e.fog_density},
               {"sky_top", SceneWriter::vec(e.sky_top)},
               {"sky_horizon", SceneWriter::vec(e.sky_horizon)}});
  // The sun's direction is held in the object's rotation: elevation about x, heading about y.
  const int sun = w.object("Sun", 0, {{0, 100, 0}, {e.sun_elevation, e.sun_heading, 0}});
  w.component(sun, "Light", {{"color", SceneWriter::vec(e.sun_color)}, {"intensity", e.sun_intensity}});
}

void add_finish_obstacles(SceneWriter& w, const LevelDescription& level) {
  if (level.finish_obstacles.empty()) return;
  const int parent = w.object("FinishObstacles");
  for (const FinishObstacle& o : level.finish_obstacles) {
    const RoutePoint p = point_along(level.route, o.at);
    const float side = o.side == "left" ? -1.0f : 1.0f;
    // The bollard is 0.5 m wide, so centred 0.45 m past the kerb it leaves 0.2 m between its side
    // and the carriageway.
    const glm::vec2 place = p.position + right_of(p.direction) * (side * (level.road_width / 2 + 0.45f));
    const int id = solid_box(w, parent, "Bollard", {at(place, 0.5f), {0, heading(p.direction), 0}}, {0.5f, 1.0f, 0.5f},
                             {rgb(250, 200, 30)});
    // The level map picks these out by the tag, not by their name.
    w.set_tag(id, "Finish");
  }
}

void add_footpaths(SceneWriter& w, const LevelDescription& level) {
  const std::vector<RoadLine> roads = road_lines(level);
  const int pavements = w.object("Pavements");
  const int footpaths = w.object("Footpaths");
  const float kerb = level.road_width / 2;
  int chain_count = 0;
  for (const RoadLine& road : roads)
    for (float side : {1.0f, -1.0f}) {
      // The pavement strip, drawn under the roads so that crossing roads cover it.
      const std::vector<glm::vec2> strip = offset_line(road.line, side * (kerb + pavement_width / 2));
      for (std::size_t i = 0; i + 1 < strip.size(); ++i) {
        const glm::vec2 a = strip[i], b = strip[i + 1];
        // Each strip is 1.5 m longer than its segment, 0.75 m at either end, to cover the wedge
        // that opens on the outside of a bend.
        visual(w, pavements, "Pavement", "box", {pavement_width, 0.008f, glm::length(b - a) + pavement_width * 0.5f},
               {rgb(165, 162, 155)}, {at((a + b) * 0.5f, 0.004f), {0, heading(b - a), 0}});
      }
      // Nodes every few metres along the strip; a node on another road ends the chain there.
      const std::vector<glm::vec2> walk = offset_line(road.line, side * (kerb + footpath_offset));
      const float length = polyline_length(walk);
      // Rounded down, then spread evenly so that both ends get a node: 100 m gives 12 steps of
      // 8.33 m and 13 nodes.
      const int count = static_cast<int>(length / footpath_spacing);
      std::vector<std::vector<glm::vec2>> chains(1);
      for (int k = 0; k <= count; ++k) {
        const glm::vec2 p = point_along(walk, length * static_cast<float>(k) / static_cast<float>(count)).position;
        // On a straight stretch a node is 2.3 m from its own kerb and passes. Several nodes in a
        // row on a crossing road open several empty chains, which are dropped below.
        if (distance_to_roads(p, roads) < kerb + 0.5f)
          chains.emplace_back();
        else
          chains.back().push_back(p);
      }
      for (const auto& chain : chains) {
        // A lone node leads nowhere. Skipping it before the counter moves keeps the Footpath
        // numbers without gaps.
        if (chain.size() < 2) continue;
        const int path = w.object("Footpath" + std::to_string(chain_count++), footpaths);
        for (std::size_t k = 0; k < chain.size(); ++k)
          w.object("FootpathNode" + std::to_string(k), path, {at(chain[k], 0.1f)});
      }
    }
}

// The description must have its final, rounded route by now, as the steps measure along it.
std::vector<BuiltJunction> add_level_features(SceneWriter& w, const LevelDescription& level) {
  add_environment(w, level.environment);
  add_bend_buildings(w, level);
  std::vector<BuiltJunction> junctions = add_junctions(w, level);
  add_finish_obstacles(w, level);
  add_footpaths(w, level);
  return junctions;
}

}  // namespace levelgen
