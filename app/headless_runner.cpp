/*
 * Plays one scene at a fixed frame time and gathers the figures for the report. The run options
 * first become a driver and a loaded world; an exception from either step ends the run with only
 * its message in the result. After that each frame goes in a fixed order: the driver works the
 * controls, the world runs one frame, then the trackers and the outcome watch look at the new
 * state. The window runner shares start_world and Driver but has its own loop.
 */
#include "app/headless_runner.h"

#include "app/autopilot.h"
#include "app/outcome.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/build_settings.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_system.h"
#include "traffic/spawning.h"

#include <glm/geometric.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

namespace app {
namespace {

// The scene file of a build index or a path; throws SceneError when there is none.
std::string scene_file(const RunOptions& options) {
  const std::string& s = options.scene;
  // Digits alone mean a build index, so "2" is looked up in the build settings; any other text is
  // returned unchanged as a path. A number too long for std::stoi throws, which the callers catch
  // like any other load failure.
  if (!s.empty() && s.find_first_not_of("0123456789") == std::string::npos) {
    engine::BuildSettings build;
    build.load(options.content_dir);
    auto path = build.scene_path(std::stoi(s));
    if (!path) throw engine::SceneError("build index " + s + " is not in " + options.content_dir + "/build.json");
    return options.content_dir + "/" + *path;
  }
  return s;
}

// Follows the player's bus for the report.
struct BusTracker {
  // Empty until the bus is first found, so its spawn position adds no distance. The sum is of
  // straight steps between frames: a sudden move of 50 m counts as 50 m driven.
  std::optional<glm::vec3> last;
  void sample(engine::World& world, RunResult& result) {
    engine::SceneObject* bus = world.find_with_tag("Player");
    if (!bus) return;
    const glm::vec3 p = bus->transform().position();
    if (last) result.bus_distance_m += glm::length(p - *last);
    last = p;
    if (auto* body = bus->get_component<engine::RigidBody>())
      result.bus_max_speed_kmh = std::max(result.bus_max_speed_kmh, double(glm::length(body->velocity())) * 3.6);
  }
};

// The spawn manager's pools: their size, and the most vehicles in traffic at once.
struct TrafficTracker {
  void sample(engine::World& world, RunResult& result) {
    const KrSpawnManager* spawner = world.find_component<KrSpawnManager>();
    if (!spawner) return;
    const PoolCount cars = count_pool(spawner->SpawnedVeh), bikes = count_pool(spawner->SpawnedBikes);
    // Pool sizes are overwritten, so the report shows those of the last sample, while the active
    // counts keep their peak over the run.
    result.cars_pool = cars.size;
    result.bikes_pool = bikes.size;
    result.cars_active_max = std::max(result.cars_active_max, cars.active);
    result.bikes_active_max = std::max(result.bikes_active_max, bikes.active);
  }
};

}  // namespace

void start_world(engine::World& world, const RunOptions& options) {
  // Seeding comes before loading, so that random numbers drawn during the load depend on the seed
  // too. The content folder and the loader must likewise be in place before the scene file is
  // read.
  world.random().seed(options.seed);
  world.service<engine::Resources>().set_content_dir(options.content_dir);
  engine::install_scene_loader(world, options.content_dir);
  engine::load_scene_file(world, scene_file(options));
}

Driver::Driver(const RunOptions& options) : use_autopilot_(options.autopilot) {
  if (options.input_script) script_ = engine::InputScript::load(*options.input_script);
}

void Driver::before_frame(engine::World& world) {
  // The script goes first, so the autopilot acts on top of whatever the script has just pressed or
  // released.
  if (script_)
    script_->play(static_cast<float>(world.time().frame_clock()), world.input(),
                  [&](const std::string& button, bool pressed) {
                    auto& ui = world.service<engine::UiSystem>();
                    if (pressed) ui.press(button);
                    else ui.release(button);
                  });
  if (use_autopilot_) autopilot_.drive(world);
}

RunResult run_headless(engine::World& world, const RunOptions& options) {
  RunResult result;
  result.scene = options.scene;
  result.seed = options.seed;
  // Made before the load so that messages logged while loading are counted. The counts are copied
  // out only at the end; a failed load leaves them at 0.
  engine::LogCapture log;
  std::optional<Driver> driver;
  try {
    driver.emplace(options);
    start_world(world, options);
  } catch (const std::exception& e) {
    result.load_error = e.what();
    return result;
  }

  OutcomeWatch outcome;
  BusTracker tracker;
  TrafficTracker traffic;
  // Rounds up, so 1 s at 0.3 s a frame gives 4 frames. The small subtraction keeps a quotient a
  // hair above a whole number, such as 3.0000000000000004, from costing an extra frame.
  const int frames = static_cast<int>(std::ceil(options.seconds / options.frame_time - 1e-9));
  double next_progress = 10.0;
  for (int i = 0; i < frames && !world.quit_requested(); ++i) {
    driver->before_frame(world);
    // Only run_frame is timed; the driver and the trackers stay out of the frame cost.
    const auto start = std::chrono::steady_clock::now();
    world.run_frame(options.frame_time);
    const auto end = std::chrono::steady_clock::now();
    result.frame_milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    ++result.frames;
    tracker.sample(world, result);
    traffic.sample(world, result);
    outcome.sample(world);
    const double now = world.time().frame_clock();
    // The run goes on for a second of game time after the outcome: one decided at 42.0 s ends with
    // the first frame whose clock is at 43.0 s or later.
    if (outcome.decided_at() && now >= *outcome.decided_at() + 1.0) break;
    if (!options.quiet && now >= next_progress) {
      std::fprintf(stderr, "busgame: %.0f s of game time, bus %.0f m, %s\n", now, result.bus_distance_m,
                   driver->autopilot().state().c_str());
      next_progress += 10.0;
    }
  }
  result.outcome = outcome.outcome();
  result.outcome_at = outcome.decided_at();
  result.sim_seconds = world.time().frame_clock();
  result.fixed_steps = world.time().fixed_step_count();
  result.errors = log.count(engine::LogLevel::error);
  result.warnings = log.count(engine::LogLevel::warning);
  return result;
}

}  // namespace app
