#pragma once
// Runs a scene without a window: a fixed frame time, a seed, an optional input script or the
// autopilot, and a record of what happened for the report.
#include "app/autopilot.h"
#include "engine/input/input_script.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

struct RunOptions {
  std::string content_dir;
  std::string scene = "2";  // a build index, or a scene file
  unsigned long long seed = 1;
  float frame_time = 1.0f / 60.0f;
  double seconds = 120.0;  // at most; the run ends one second after an outcome
  std::optional<std::string> input_script;
  bool autopilot = false;
  bool quiet = false;
};

struct RunResult {
  std::string scene;
  unsigned long long seed = 0;
  std::string load_error;  // empty when the scene loaded
  std::string outcome = "none";  // "success", "failure" or "none"
  std::optional<double> outcome_at;
  double sim_seconds = 0.0;
  int frames = 0;
  long fixed_steps = 0;
  double bus_distance_m = 0.0;
  double bus_max_speed_kmh = 0.0;
  int cars_pool = 0, cars_active_max = 0, bikes_pool = 0, bikes_active_max = 0;
  int pedestrians_pool = 0, pedestrians_active_max = 0;
  std::vector<double> frame_milliseconds;  // wall-clock cost of each frame
  int errors = 0;
  int warnings = 0;
};

// Seeds the world, points it at the content folder, installs the scene loader and loads the
// start scene (a build index or a file). Throws when the scene or the input script is bad.
void start_world(engine::World& world, const RunOptions& options);

// Works the player's controls before each frame, in a window as headless: the input script's
// events that are due, then the autopilot.
class Driver {
 public:
  explicit Driver(const RunOptions& options);
  void before_frame(engine::World& world);
  const Autopilot& autopilot() const { return autopilot_; }

 private:
  std::optional<engine::InputScript> script_;
  bool use_autopilot_;
  Autopilot autopilot_;
};

// Loads the scene and runs it; returns what happened.
RunResult run_headless(engine::World& world, const RunOptions& options);

}  // namespace app
