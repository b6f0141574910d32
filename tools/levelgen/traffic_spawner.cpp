#include "tools/levelgen/traffic_spawner.h"

#include "tools/levelgen/level.h"
#include "tools/levelgen/level_features.h"
#include "tools/levelgen/traffic_bikes.h"
#include "tools/levelgen/traffic_cars.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace levelgen {
namespace {

constexpr float node_gap = 25.0f;  // largest gap between nodes on straights
// The lanes reach past the route's ends, short of the barriers there.
constexpr float lanes_behind = 4.0f, lanes_beyond = 6.0f;
// Round a parked car that stands on the road, the lane against the route moves toward the centre
// line for 11 m either side of it and comes back to the lane centre over the next 11 m, so that a
// van (2 m wide) passes 0.3 m from it; at the kerb of a 9 m road that leaves a metre to the bus.
constexpr float parked_half_width = 0.95f, widest_half_width = 1.0f, passing_gap = 0.3f;
constexpr float swerve_hold = 11.0f, swerve_ramp = 11.0f;
// Before a junction the lanes get a node 28 m out and none in the lights' zones (22–25 m out),
// whose cars would otherwise forget the light on leaving a spawn cage there.
constexpr float junction_approach = 28.0f;
// The traffic cars let go of what they follow beyond this distance between origins. The bus's
// origin is 6 m ahead of its tail, so a sensor reaching 12 m ahead meets it 18 m away: beyond the
// default 15 m, a car would drop the bus at once and run into it.
constexpr float release_distance = 20.0f;
constexpr float anti_roll = 5000.0f;
// The lanes round the route's corners, from 13 m before each to 13 m after it, with a node every
// 9 m or so: radii of 40 m and more for the bends of up to 40° that the levels have. Pooled cars
// take the next node 7 m before reaching one (10 m by default), so that they cut bends by well
// under a metre: a car's sensor, reaching 12 m straight ahead, then strays less than 2 m from its
// lane, and oncoming cars do not sense each other (they would both wait for good).
constexpr float corner_rounding = 13.0f;
constexpr int corner_pieces = 3;
constexpr float arrival_distance = 7.0f;

glm::vec2 right_of(glm::vec2 d) { return glm::normalize(glm::vec2(d.y, -d.x)); }

// Arc length along the route, and positions and sideways directions from it; before the start and
// past the end the first and last segments go on straight.
class RouteFrame {
 public:
  explicit RouteFrame(std::vector<glm::vec2> route) : route_(std::move(route)) {
    lengths_.push_back(0.0f);
    for (std::size_t i = 0; i + 1 < route_.size(); ++i)
      lengths_.push_back(lengths_.back() + glm::length(route_[i + 1] - route_[i]));
  }
  float length() const { return lengths_.back(); }
  float corner(std::size_t i) const { return lengths_[i]; }  // 1 .. size-2
  std::size_t corners() const { return route_.size() - 2; }
  // Arc length of the point of the line nearest to `p`.
  float arc_length_of(glm::vec2 p) const {
    float best = 1e9f, at = 0.0f;
    for (std::size_t i = 0; i + 1 < route_.size(); ++i) {
      const glm::vec2 a = route_[i], ab = route_[i + 1] - a;
      const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
      const float d = glm::length(p - (a + ab * t));
      if (d < best) {
        best = d;
        at = lengths_[i] + t * glm::length(ab);
      }
    }
    return at;
  }

  // The point `offset` metres right of the route at arc length s (left when negative); at a corner
  // the offset is mitred, so that lanes keep their width through it.
  glm::vec3 lane_point(float s, float offset) const {
    const std::size_t last = route_.size() - 2;
    std::size_t i = 0;
    while (i < last && s > lengths_[i + 1] + 1e-3f) ++i;
    const glm::vec2 a = route_[i], d = glm::normalize(route_[i + 1] - a);
    const glm::vec2 p = a + d * (s - lengths_[i]);
    glm::vec2 side = right_of(d);
    for (std::size_t k = 1; k <= last; ++k)
      if (std::abs(s - lengths_[k]) < 1e-3f) {
        const glm::vec2 in = right_of(route_[k] - route_[k - 1]), out = right_of(route_[k + 1] - route_[k]);
        const glm::vec2 mean = glm::normalize(in + out);
        side = mean / glm::dot(mean, in);
      }
    const glm::vec2 q = p + side * offset;
    return {q.x, 0.0f, q.y};
  }

 private:
  std::vector<glm::vec2> route_;
  std::vector<float> lengths_;
};

// Each inner corner replaced by a quadratic curve from `corner_rounding` before it to as far after
// it (less on short legs).
std::vector<glm::vec2> rounded(const std::vector<glm::vec2>& line) {
  std::vector<glm::vec2> out{line.front()};
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const float t = std::min({corner_rounding, glm::length(line[i] - line[i - 1]) * 0.5f,
                              glm::length(line[i + 1] - line[i]) * 0.5f});
    const glm::vec2 a = line[i] - glm::normalize(line[i] - line[i - 1]) * t;
    const glm::vec2 c = line[i] + glm::normalize(line[i + 1] - line[i]) * t;
    for (int k = 0; k <= corner_pieces; ++k) {
      const float u = static_cast<float>(k) / static_cast<float>(corner_pieces);
      const glm::vec2 p = (1 - u) * (1 - u) * a + 2 * u * (1 - u) * line[i] + u * u * c;
      if (glm::length(p - out.back()) > 0.01f) out.push_back(p);
    }
  }
  out.push_back(line.back());
  return out;
}

// Stations (arc lengths) from `from` to `to` in driving order: the given ones that lie between,
// and more so that no gap exceeds node_gap.
std::vector<float> stations(float from, float to, std::vector<float> fixed) {
  const float dir = to > from ? 1.0f : -1.0f;
  std::erase_if(fixed, [&](float s) { return (s - from) * dir <= 1.0f || (to - s) * dir <= 1.0f; });
  fixed.push_back(from);
  fixed.push_back(to);
  std::sort(fixed.begin(), fixed.end(), [&](float a, float b) { return a * dir < b * dir; });
  fixed.erase(std::unique(fixed.begin(), fixed.end(), [](float a, float b) { return std::abs(a - b) < 1.0f; }),
              fixed.end());
  std::vector<float> out;
  for (std::size_t i = 0; i + 1 < fixed.size(); ++i) {
    const float gap = std::abs(fixed[i + 1] - fixed[i]);
    const int pieces = std::max(1, static_cast<int>(std::ceil(gap / node_gap)));
    for (int k = 0; k < pieces; ++k)
      out.push_back(fixed[i] + (fixed[i + 1] - fixed[i]) * static_cast<float>(k) / static_cast<float>(pieces));
  }
  out.push_back(fixed.back());
  return out;
}

int child_named(SceneWriter& w, int parent, const std::string& name) {
  for (const Json& o : w.objects())
    if (o.value("parent", 0) == parent && o["name"] == name) return o["id"].get<int>();
  throw std::out_of_range("no child " + name + " of object " + std::to_string(parent));
}

// A car template as the content tool builds it, with what the levels' pooled cars add: a longer
// release distance and a shorter arrival distance (see above), the crash monitor that recycles
// flipped and far unseen cars, and anti-roll bars on both axles.
int car_template(SceneWriter& w, CarKind kind, int parent) {
  const int car = add_traffic_car(w, kind, {}, 0, parent);
  Json& ai = w.fields(car, "KrVehicleAI");
  ai["RealseBrakeDistance"] = release_distance;
  ai["DistanceApart"] = arrival_distance;
  w.component(car, "KrCheckForCrashState",
              {{"OptimizeForMobile", true}, {"mesh", SceneWriter::ref(child_named(w, car, "Body"), "MeshRenderer")}});
  for (const char* axle : {"F", "R"})
    w.component(car, "KrSpringBalance",
                {{"m_mywheelleft", SceneWriter::ref(child_named(w, car, std::string("WC_") + axle + "L"), "WheelCollider")},
                 {"m_mywheelright", SceneWriter::ref(child_named(w, car, std::string("WC_") + axle + "R"), "WheelCollider")},
                 {"AntiRollFactor", anti_roll}});
  return car;
}

}  // namespace

std::vector<glm::vec2> traffic_centre_line(const LevelDescription& level) { return rounded(level.route); }

RouteLanes add_route_lanes(SceneWriter& w, const LevelDescription& level) {
  const RouteFrame route(traffic_centre_line(level));
  const float lane = lane_offset(level.road_width);
  const float clear = junction_clearance(level.road_width) + 0.5f;
  std::vector<float> corners;
  for (std::size_t i = 1; i <= route.corners(); ++i) corners.push_back(route.corner(i));
  struct Parked {
    float s;       // along the route
    float offset;  // the lane's distance from the centre line beside it
  };
  std::vector<Parked> parked;
  for (const ParkedCar& car : parked_cars(level)) {
    const float inner_edge = level.road_width / 2 + car.kerb_offset - parked_half_width;
    const float offset = inner_edge - passing_gap - widest_half_width;
    const glm::vec2 a = level.route[car.segment], b = level.route[car.segment + 1];
    if (offset < lane) parked.push_back({route.arc_length_of(a + (b - a) * car.along), offset});
  }

  std::vector<float> forward = corners, backward = corners;
  for (const JunctionSite& j : junction_sites(level)) {
    const float at = route.arc_length_of(j.centre);
    for (float d : {-junction_approach, -clear, clear, clear + 12.0f}) forward.push_back(at + d);
    for (float d : {junction_approach, clear, -clear, -clear - 12.0f}) backward.push_back(at + d);
  }
  for (const Parked& car : parked)
    for (float d : {swerve_hold + swerve_ramp, swerve_hold, 0.0f, -swerve_hold, -swerve_hold - swerve_ramp})
      backward.push_back(car.s + d);

  // Left of the route (negative), nearer the centre line round the parked cars.
  const auto backward_offset = [&](float s) {
    float offset = lane;
    for (const Parked& car : parked) {
      const float t = std::clamp((std::abs(s - car.s) - swerve_hold) / swerve_ramp, 0.0f, 1.0f);
      offset = std::min(offset, car.offset + (lane - car.offset) * t);
    }
    return -offset;
  };
  const auto points = [&](const std::vector<float>& along, const std::function<float(float)>& offset) {
    std::vector<glm::vec3> out;
    for (float s : along) out.push_back(route.lane_point(s, offset(s)));
    return out;
  };
  // Where a road has two lanes each way, cars pass on the inner one.
  const std::string overtaking = lane_offset(level.road_width) > level.road_width / 4 ? "Left" : "None";

  const int parent = w.object("Lanes");
  const float start = -lanes_behind, end = route.length() + lanes_beyond;
  RouteLanes lanes;
  lanes.forward = add_lane(
      w, {"RouteForward", points(stations(start, end, forward), [&](float) { return lane; }), overtaking, node_gap},
      parent);
  lanes.backward =
      add_lane(w, {"RouteBackward", points(stations(end, start, backward), backward_offset), overtaking, node_gap}, parent);
  return lanes;
}

int add_traffic_system(SceneWriter& w, const TrafficSystemOptions& options) {
  // Templates wait dormant; the pools are copies of them.
  const int templates = w.object("TrafficTemplates", 0, {}, false);
  Json cars = Json::array();
  for (CarKind kind : {CarKind::small_car, CarKind::saloon, CarKind::van})
    cars.push_back(SceneWriter::ref(car_template(w, kind, templates)));
  const Json bikes = Json::array({SceneWriter::ref(add_traffic_bike(w, {}, 0, templates))});

  const int system = w.object("TrafficSystem");
  Json manager{{"_spawntype", "AutoGenerated"},
               {"vehicles", cars},
               {"MotorBikes", bikes},
               {"MaxAllowedVehicles", options.cars},
               {"MaxNumberOfSpwanedBikes", options.bikes},
               {"GetCageType", "cube"},
               // The clearance box (these are its half-extents) must see a parked car.
               {"BoxSize", SceneWriter::vec(glm::vec3(2.5f, 2.0f, 5.0f))}};
  if (options.container) manager["Pvehicles"] = SceneWriter::ref(options.container);
  w.component(system, "KrSpawnManager", manager);
  w.component(system, "Kr_AI_Multi_thread", {{"spawnmanager", SceneWriter::ref(system, "KrSpawnManager")}});
  return system;
}

void add_level_traffic(SceneWriter& w, const LevelDescription& level, const std::vector<BuiltJunction>& junctions) {
  const RouteLanes lanes = add_route_lanes(w, level);
  join_route_lanes(w, junctions, lanes.forward, lanes.backward);
  add_traffic_system(w, {level.traffic_cars, level.traffic_bikes});
}

}  // namespace levelgen
