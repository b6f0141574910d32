/*
 * Turns the JSON text of a level into a checked LevelDescription, or throws a DescriptionError
 * that names the file and the key at fault. Reader does the checks on single values, and the read_
 * functions use it to fill one shared description. The route has to be read first: its corners are
 * rounded there, and parked cars, junctions and finish obstacles are then measured along the
 * rounded line. Optional keys that are absent fall back to defaults. Weather and time of day are
 * combined into one Environment at the end.
 */
#include "tools/levelgen/level_description.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace levelgen {
namespace {

using nlohmann::json;

constexpr float rad2deg = 57.29578f;

// Reads one description, naming the key of every complaint.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // Marked noreturn because callers carry on as if their check had passed, and word() ends in this
  // call without a return.
  [[noreturn]] void fail(const std::string& key, const std::string& what) const {
    throw DescriptionError(file_ + ": " + key + ": " + what);
  }

  // Catches misspelt keys, which would otherwise silently leave the default in place. Nested names
  // are joined with a dot, as in junctions[1].knd; an empty key stands for the top level.
  void only_keys(const json& object, const std::string& key, const std::set<std::string>& allowed) const {
    for (const auto& [name, value] : object.items())
      if (!allowed.contains(name)) fail(key.empty() ? name : key + "." + name, "unknown key");
  }

  const json& object_at(const json& j, const std::string& key) const {
    if (!j.is_object()) fail(key, "expected an object");
    return j;
  }

  // An absent key gives the fallback, which is not checked against the range. A key set to null
  // counts as present and is refused as not a number. The contains test must come first, since
  // operator[] on a const json requires the key to exist.
  float number(const json& parent, const std::string& name, const std::string& key, float fallback, float low,
               float high) const {
    if (!parent.contains(name)) return fallback;
    const json& v = parent[name];
    if (!v.is_number()) fail(key, "expected a number");
    const float x = v.get<float>();
    // Negating the whole range test also refuses NaN, for which both comparisons are false.
    if (!(x >= low && x <= high))
      fail(key, "expected a number from " + fmt(low) + " to " + fmt(high) + ", got " + fmt(x));
    return x;
  }

  std::string word(const json& parent, const std::string& name, const std::string& key, const std::string& fallback,
                   const std::vector<std::string>& allowed) const {
    if (!parent.contains(name)) return fallback;
    const json& v = parent[name];
    std::string list;
    // Built before the checks because both messages quote it, for example "cross, tee_right,
    // tee_left".
    for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
    if (!v.is_string()) fail(key, "expected one of " + list);
    const std::string s = v.get<std::string>();
    for (const std::string& a : allowed)
      if (s == a) return s;
    fail(key, "expected one of " + list + ", got \"" + s + "\"");
  }

  glm::vec2 point(const json& v, const std::string& key) const {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) fail(key, "expected a point [x, z]");
    return {v[0].get<float>(), v[1].get<float>()};
  }

  // An absent array reads as empty, so callers can loop without a test of their own. The empty one
  // is static because a reference to it is returned.
  const json& array(const json& parent, const std::string& name) const {
    static const json empty = json::array();
    if (!parent.contains(name)) return empty;
    if (!parent[name].is_array()) fail(name, "expected an array");
    return parent[name];
  }

  // A stream prints 80 as "80", where std::to_string would give "80.000000".
  static std::string fmt(float x) {
    std::ostringstream s;
    s << x;
    return s.str();
  }

 private:
  std::string file_;
};

std::string indexed(const std::string& name, std::size_t i) { return name + "[" + std::to_string(i) + "]"; }

// Whether the route runs straight for `reach` metres on both sides of the point `at` along it.
bool straight_around(const std::vector<glm::vec2>& route, float at, float reach) {
  // The direction at the point itself is the yardstick for all the samples.
  const glm::vec2 d = point_along(route, at).direction;
  // Samples every 2 m. A dot product of 0.9998 allows a turn of about 1.1 degrees. Distances
  // beyond either end are clamped to the route, so the end pieces count as going on straight.
  for (float s = at - reach; s <= at + reach; s += 2.0f)
    if (glm::dot(point_along(route, std::clamp(s, 0.0f, polyline_length(route))).direction, d) < 0.9998f) return false;
  return true;
}

void read_route(const Reader& r, const json& j, LevelDescription& level) {
  // Tested separately because array() would treat a missing route as an empty one and the
  // complaint would be about its size.
  if (!j.contains("route")) r.fail("route", "missing");
  const json& route = r.array(j, "route");
  if (route.size() < 2) r.fail("route", "expected at least two points");
  for (std::size_t i = 0; i < route.size(); ++i) {
    level.route.push_back(r.point(route[i], indexed("route", i)));
    // Besides refusing duplicates, this keeps the normalising below from dividing by a zero
    // length.
    if (i > 0 && glm::length(level.route[i] - level.route[i - 1]) < 5.0f)
      r.fail(indexed("route", i), "less than 5 m from the point before");
  }
  // Only inner points can turn. For (0, 0), (0, 50), (50, 50) the directions are (0, 1) and (1,
  // 0), their dot product is 0 and the turn is 90 degrees, which passes.
  for (std::size_t i = 1; i + 1 < level.route.size(); ++i) {
    const glm::vec2 a = glm::normalize(level.route[i] - level.route[i - 1]);
    const glm::vec2 b = glm::normalize(level.route[i + 1] - level.route[i]);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
    // hence the clamp.
    if (std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)) * rad2deg > 100.0f)
      r.fail(indexed("route", i), "turns by more than 100 degrees");
  }
  const float radius = r.number(j, "corner_radius", "corner_radius", 0.0f, 0.0f, 200.0f);
  for (std::size_t i = 1; i + 1 < level.route.size(); ++i) {
    // Twice the tangent is asked of each leg so that the corners at its two ends can have half
    // each. If corner_tangent gives 20 m, both legs need 40 m. This is checked before rounding, so
    // the index in the message is that of the point in the file.
    const float need = 2.0f * corner_tangent(level.route, i, radius);
    if (need > glm::length(level.route[i] - level.route[i - 1]) + 0.01f ||
        need > glm::length(level.route[i + 1] - level.route[i]) + 0.01f)
      r.fail(indexed("route", i), "the legs beside this corner are too short for the corner radius: " +
                                      Reader::fmt(std::ceil(need)) + " m needed on each side");
  }
  // From here on the route holds the rounded line, and every later length and segment index refers
  // to it.
  level.route = rounded_corners(level.route, radius);
  if (polyline_length(level.route) < 80.0f) r.fail("route", "shorter than 80 m");
}

void read_parked(const Reader& r, const json& j, LevelDescription& level) {
  const json& parked = r.array(j, "parked");
  const float length = polyline_length(level.route);
  for (std::size_t i = 0; i < parked.size(); ++i) {
    const std::string key = indexed("parked", i);
    const json& p = r.object_at(parked[i], key);
    r.only_keys(p, key, {"at", "segment", "along"});
    // Equal answers mean that both keys are there or neither is; exactly one is wanted.
    if (p.contains("at") == p.contains("segment")) r.fail(key, "expected either \"at\" or \"segment\" and \"along\"");
    if (p.contains("at")) {
      const RoutePoint at = point_along(level.route, r.number(p, "at", key + ".at", 0, 0, length));
      level.parked.push_back({at.segment, at.along});
    } else {
      // Four points make segments 0 to 2, so the last index is the size less two. These are
      // segments of the rounded route, not legs between the points in the file.
      const float last = static_cast<float>(level.route.size() - 2);
      const float segment = r.number(p, "segment", key + ".segment", 0, 0, last);
      // number() reads a float, so 1.5 would pass the range check and then be cut to 1.
      if (segment != std::floor(segment)) r.fail(key + ".segment", "expected a whole number");
      level.parked.push_back({static_cast<int>(segment), r.number(p, "along", key + ".along", 0.5f, 0, 1)});
    }
  }
  level.parked_spacing = r.number(j, "parked_spacing", "parked_spacing", 0.0f, 0.0f, 1000.0f);
  // The allowed values have a gap that one range cannot express: 0 passes, 10 is refused, 15
  // passes.
  if (level.parked_spacing > 0.0f && level.parked_spacing < 15.0f)
    r.fail("parked_spacing", "expected 0 (none) or at least 15 m");
}

void read_junctions(const Reader& r, const json& j, LevelDescription& level) {
  const json& junctions = r.array(j, "junctions");
  const float length = polyline_length(level.route);
  for (std::size_t i = 0; i < junctions.size(); ++i) {
    const std::string key = indexed("junctions", i);
    const json& o = r.object_at(junctions[i], key);
    r.only_keys(o, key, {"at", "kind", "arm_length", "cycle"});
    if (!o.contains("at")) r.fail(key + ".at", "missing");
    // Its default member values serve as the fallbacks for arm_length and cycle. On a 300 m route
    // the position may be 50 to 230; on one of 120 m or less the max leaves 50 as the only choice,
    // rather than a range that ends before it starts.
    JunctionDesign design;
    // The lights stand 22 m before the centre; the start and the goal stay out of their reach.
    design.at = r.number(o, "at", key + ".at", 0, 50, std::max(50.0f, length - 70));
    design.kind = r.word(o, "kind", key + ".kind", "cross", {"cross", "tee_right", "tee_left"});
    design.arm_length = r.number(o, "arm_length", key + ".arm_length", design.arm_length, 40, 250);
    design.cycle = r.number(o, "cycle", key + ".cycle", design.cycle, 10, 90);
    if (!straight_around(level.route, design.at, 35.0f))
      r.fail(key + ".at", "the route must run straight for 35 m on both sides");
    // Comparing with the previous junction alone is enough because it also forces ascending order.
    // After one at 100, 190 passes and 189 fails; one at 60 gives a negative distance and fails
    // too.
    if (!level.junctions.empty() && design.at - level.junctions.back().at < 90.0f)
      r.fail(key + ".at", "expected at least 90 m beyond the junction before");
    level.junctions.push_back(design);
  }
}

// Unlike junctions, these may come in any order and at any spacing, anywhere from the start to the
// end of the route.
void read_finish_obstacles(const Reader& r, const json& j, LevelDescription& level) {
  const json& obstacles = r.array(j, "finish_obstacles");
  const float length = polyline_length(level.route);
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    const std::string key = indexed("finish_obstacles", i);
    const json& o = r.object_at(obstacles[i], key);
    r.only_keys(o, key, {"at", "side"});
    if (!o.contains("at")) r.fail(key + ".at", "missing");
    level.finish_obstacles.push_back(
        {r.number(o, "at", key + ".at", 0, 0, length), r.word(o, "side", key + ".side", "right", {"right", "left"})});
  }
}

glm::vec3 mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

}  // namespace

// Takes the look of the time of day and lets the weather change it. Both names must be in the
// tables, since at() throws std::out_of_range otherwise. The tables are built once, on the first
// call.
Environment environment_for(const std::string& weather, const std::string& time_of_day) {
  // The sun and sky of each time of day on a clear day.
  static const std::map<std::string, Environment> times = [] {
    std::map<std::string, Environment> t;
    t["noon"] = Environment{};
    // Each entry starts from the default Environment, so fields not set here keep its values.
    // References into a std::map stay valid while further entries are added.
    Environment& morning = t["morning"];
    morning.sky_top = {0.34f, 0.52f, 0.84f};
    morning.sky_horizon = {0.95f, 0.80f, 0.64f};
    morning.ambient = {0.36f, 0.35f, 0.38f};
    morning.sun_elevation = 18.0f;
    morning.sun_heading = -80.0f;
    morning.sun_color = {1.0f, 0.84f, 0.64f};
    morning.sun_intensity = 0.9f;
    Environment& evening = t["evening"];
    evening.sky_top = {0.24f, 0.28f, 0.54f};
    evening.sky_horizon = {0.98f, 0.56f, 0.36f};
    evening.ambient = {0.32f, 0.28f, 0.32f};
    evening.sun_elevation = 9.0f;
    evening.sun_heading = 100.0f;
    evening.sun_color = {1.0f, 0.62f, 0.36f};
    evening.sun_intensity = 0.7f;
    Environment& night = t["night"];
    night.sky_top = {0.02f, 0.03f, 0.08f};
    night.sky_horizon = {0.08f, 0.10f, 0.18f};
    night.ambient = {0.13f, 0.14f, 0.20f};
    night.sun_elevation = 35.0f;  // the moon
    night.sun_heading = 20.0f;
    night.sun_color = {0.55f, 0.62f, 0.85f};
    night.sun_intensity = 0.25f;
    for (auto& [name, e] : t) e.fog_color = e.sky_horizon;
    return t;
  }();
  // How far each weather greys the sky, how thick its fog is and how much sun it lets through.
  struct Weather {
    float grey, fog_density, sun;
  };
  static const std::map<std::string, Weather> weathers{{"clear", {0.0f, 0.003f, 1.0f}},
                                                       {"overcast", {0.65f, 0.006f, 0.5f}},
                                                       {"rain", {0.8f, 0.012f, 0.35f}},
                                                       {"fog", {0.9f, 0.03f, 0.4f}}};
  Environment e = times.at(time_of_day);
  const Weather& w = weathers.at(weather);
  // Measured before the horizon is greyed below. Without it a cloudy night would get the grey of a
  // cloudy day: the night horizon averages 0.12, which scales the grey by 0.144, while a bright
  // horizon is capped at 1.
  const float light = (e.sky_horizon.x + e.sky_horizon.y + e.sky_horizon.z) / 3.0f;
  const glm::vec3 grey = glm::vec3(0.62f, 0.64f, 0.67f) * std::min(1.0f, light * 1.2f);
  // The top of the sky gets a darker grey than the horizon. At a weight of 0 the colours stay as
  // they were.
  e.sky_top = mix(e.sky_top, grey * 0.85f, w.grey);
  e.sky_horizon = mix(e.sky_horizon, grey, w.grey);
  // Set again after the mixing, so that the fog still matches the horizon it fades into.
  e.fog_color = e.sky_horizon;
  e.fog_density = w.fog_density;
  // Rain in the evening leaves 0.7 * 0.35 = 0.245. The ambient colour is not touched by the
  // weather.
  e.sun_intensity *= w.sun;
  return e;
}

LevelDescription parse_level_description(const std::string& text, const std::string& file) {
  const Reader r(file);
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    throw DescriptionError(file + ": not JSON: " + e.what());
  }
  r.object_at(j, "(top level)");
  r.only_keys(j, "",
              {"name", "title", "seed", "route", "road_width", "corner_radius", "parked", "parked_spacing", "junctions",
               "finish_obstacles", "weather", "time_of_day", "traffic"});
  LevelDescription level;
  if (!j.contains("name")) r.fail("name", "missing");
  // The size is tested before the character is looked at, so an empty name is refused without
  // being indexed.
  if (!j["name"].is_string() || j["name"].get<std::string>().size() != 1 || j["name"].get<std::string>()[0] < 'A' ||
      j["name"].get<std::string>()[0] > 'Z')
    r.fail("name", "expected one capital letter, A to Z");
  level.name = j["name"].get<std::string>();
  if (j.contains("title")) {
    if (!j["title"].is_string()) r.fail("title", "expected a string");
    level.title = j["title"].get<std::string>();
  }
  if (j.contains("seed")) {
    // Refuses negative numbers and anything written with a fraction, even 3.0.
    if (!j["seed"].is_number_unsigned()) r.fail("seed", "expected a whole number of at least 0");
    level.seed = j["seed"].get<unsigned>();
  }
  level.road_width = r.number(j, "road_width", "road_width", level.road_width, 6.0f, 14.0f);
  // Must come before the three calls below, which measure and check positions along the finished
  // route.
  read_route(r, j, level);
  read_parked(r, j, level);
  read_junctions(r, j, level);
  read_finish_obstacles(r, j, level);
  // Without this key the defaults of LevelDescription stand, 10 of each; a count missing inside
  // the object is 10 as well.
  if (j.contains("traffic")) {
    const json& t = r.object_at(j["traffic"], "traffic");
    r.only_keys(t, "traffic", {"cars", "bikes"});
    level.traffic_cars = static_cast<int>(r.number(t, "cars", "traffic.cars", 10, 0, 40));
    level.traffic_bikes = static_cast<int>(r.number(t, "bikes", "traffic.bikes", 10, 0, 40));
  }
  // The words allowed here must match the table keys in environment_for; one missing there would
  // end in std::out_of_range instead of a DescriptionError.
  level.environment =
      environment_for(r.word(j, "weather", "weather", "clear", {"clear", "overcast", "rain", "fog"}),
                      r.word(j, "time_of_day", "time_of_day", "noon", {"morning", "noon", "evening", "night"}));
  return level;
}

// The path doubles as the file name in every complaint, including those about the contents.
LevelDescription load_level_description(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DescriptionError(path + ": cannot be read");
  std::stringstream s;
  s << in.rdbuf();
  return parse_level_description(s.str(), path);
}

}  // namespace levelgen
