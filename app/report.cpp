/*
 * Turns a run's result into JSON or a text table, both from the same three frame-cost figures. Any
 * format other than "json" gives the text.
 */
#include "app/report.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace app {
namespace {

// Takes the nearest rank, without interpolating. With 5 values, p 0.5 gives 0.5 * 4 + 0.5 = 2.5,
// cut to index 2, the median; p 0.99 gives 4.46, so index 4, the largest. The vector is a copy
// because sorting would lose the frame order.
double percentile(std::vector<double> values, double p) {
  // With no values, size() - 1 would wrap round to a huge index.
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace

std::string format_report(const RunResult& r, const std::string& format) {
  const double p50 = percentile(r.frame_milliseconds, 0.50);
  const double p99 = percentile(r.frame_milliseconds, 0.99);
  const double max = percentile(r.frame_milliseconds, 1.0);
  if (format == "json") {
    // The ordered type writes the keys in the order they are set here.
    nlohmann::ordered_json j;
    j["scene"] = r.scene;
    j["seed"] = r.seed;
    j["outcome"] = r.outcome;
    // An undecided run writes null, so the key is there either way.
    j["outcome_at"] = r.outcome_at ? nlohmann::ordered_json(*r.outcome_at) : nlohmann::ordered_json(nullptr);
    j["sim_seconds"] = r.sim_seconds;
    j["frames"] = r.frames;
    j["fixed_steps"] = r.fixed_steps;
    j["bus"] = {{"distance_m", r.bus_distance_m}, {"max_speed_kmh", r.bus_max_speed_kmh}};
    j["traffic"] = {{"cars_pool", r.cars_pool},
                    {"cars_active_max", r.cars_active_max},
                    {"bikes_pool", r.bikes_pool},
                    {"bikes_active_max", r.bikes_active_max},
                    {"pedestrians_pool", r.pedestrians_pool},
                    {"pedestrians_active_max", r.pedestrians_active_max}};
    j["frame_ms"] = {{"p50", p50}, {"p99", p99}, {"max", max}};
    j["log"] = {{"errors", r.errors}, {"warnings", r.warnings}};
    return j.dump(2) + "\n";
  }
  return fmt::format(
      "scene:        {} (seed {})\n"
      "outcome:      {}{}\n"
      "game time:    {:.2f} s in {} frames, {} fixed steps\n"
      "bus:          {:.0f} m driven, top speed {:.1f} km/h\n"
      "traffic:      cars {} (max {} active), bikes {} (max {}), pedestrians {} (max {})\n"
      "frame cost:   p50 {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms\n"
      "log:          {} errors, {} warnings\n",
      r.scene, r.seed, r.outcome, r.outcome_at ? fmt::format(" at {:.2f} s", *r.outcome_at) : "", r.sim_seconds,
      r.frames, r.fixed_steps, r.bus_distance_m, r.bus_max_speed_kmh, r.cars_pool, r.cars_active_max, r.bikes_pool,
      r.bikes_active_max, r.pedestrians_pool, r.pedestrians_active_max, p50, p99, max, r.errors, r.warnings);
}

}  // namespace app
