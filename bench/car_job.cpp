// The traffic cars' parallel steering job alone (distances, normalising, steering angle, speed cap)
// for 10, 1,000 and 100,000 cars: time per car on one worker and on all workers, against the same
// arithmetic done by each car in its own tick. Prints the times and their ratios.
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/jobs/parallel_for.h"
#include "engine/math/constants.h"
#include "engine/math/vector.h"
#include "traffic/parallel_steering.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

// Every car gets the same kind of work: a target ahead on the right, a player and a trigger
// object about, and a speed above its cap, so every branch of the element runs.
glm::vec3 car_position(int i) { return {static_cast<float>(i % 300) * 4.0f, 0.0f, static_cast<float>(i / 300) * 6.0f}; }
constexpr glm::vec3 to_target{3, 0, 20}, player{50, 0, -80}, to_trigger{0, 0, 9}, velocity{1, 0, 16};
constexpr float topspeed = 50;

// The cars as the scene holds them: objects under one root, their transforms what the job reads.
struct Cars {
  engine::World world;
  std::vector<engine::Transform*> transforms;
  explicit Cars(int n) {
    engine::SceneObject& root = world.create_object("AI");
    for (int i = 0; i < n; ++i) {
      engine::SceneObject& car = world.create_object("Car", &root);
      car.transform().set_position(car_position(i));
      transforms.push_back(&car.transform());
    }
  }
};

AIBehaviour filled_job(const Cars& cars) {
  AIBehaviour job(cars.transforms.size());
  for (std::size_t i = 0; i < cars.transforms.size(); ++i) {
    const glm::vec3 p = cars.transforms[i]->position();
    job.targetnodepos[i] = p + to_target;
    job.velocity[i] = velocity;
    job.magnitude[i] = glm::length(velocity);
    job.relativevec[i] = to_target;
    job.playerpos[i] = player;
    job.triggerpos[i] = p + to_trigger;
    job.topspeed[i] = topspeed;
  }
  return job;
}

// The same arithmetic in a car's own tick, on its own fields.
class TickSteering : public engine::Component {
 public:
  COMPONENT(TickSteering)
  glm::vec3 Tar{0.0f}, relativevec = to_target, carvelocity = velocity, playerpos = player, triggerpos{0.0f};
  float checkfirstdist = 0, currentspeed = 0, newsteer = 0, playerdist = 0, TriggerDistance = 0;

  void tick() override {
    const glm::vec3 p = transform().position();
    TriggerDistance = engine::vectors_equal(triggerpos, glm::vec3(1.0f)) ? 0.0f : engine::distance(triggerpos, p);
    checkfirstdist = engine::distance(p, Tar);
    playerdist = engine::distance(p, playerpos);
    const float length = glm::length(relativevec);
    if (length > 0) relativevec /= length;
    const float unit_length = glm::length(relativevec);
    newsteer = unit_length > 0 ? 50 * relativevec.x / unit_length : 0.0f;
    currentspeed = glm::length(carvelocity) * engine::speed_factor;
    if (currentspeed > topspeed) carvelocity = engine::normalized(carvelocity) * (topspeed / engine::speed_factor);
  }
};

// Nanoseconds per car, by car count: one worker, all workers, each car's tick.
struct Times {
  double one_worker = 0, all_workers = 0, per_tick = 0;
};
std::map<int, Times> results;

double ns_per_car(benchmark::State& state, std::chrono::steady_clock::duration total) {
  const double ns = std::chrono::duration<double, std::nano>(total).count() /
                    static_cast<double>(state.iterations()) / static_cast<double>(state.range(0));
  state.counters["ns_per_car"] = ns;
  return ns;
}

void run_job(benchmark::State& state, double& slot) {
  Cars cars(static_cast<int>(state.range(0)));
  AIBehaviour job = filled_job(cars);
  std::chrono::steady_clock::duration total{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine::schedule_parallel_for(cars.transforms, [&job](std::size_t i, engine::TransformAccess& t) {
      job.execute(i, t.position());
    }).complete();
    total += std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(job.newsteer.data());
  }
  slot = ns_per_car(state, total);
}

void job_one_worker(benchmark::State& state) {
  tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  run_job(state, results[static_cast<int>(state.range(0))].one_worker);
}

void job_all_workers(benchmark::State& state) { run_job(state, results[static_cast<int>(state.range(0))].all_workers); }

void per_car_tick(benchmark::State& state) {
  Cars cars(static_cast<int>(state.range(0)));
  std::vector<engine::Component*> ticks;
  for (engine::Transform* t : cars.transforms) {
    auto& steering = t->object().add_component<TickSteering>();
    steering.Tar = t->position() + to_target;
    steering.triggerpos = t->position() + to_trigger;
    ticks.push_back(&steering);
  }
  std::chrono::steady_clock::duration total{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (engine::Component* c : ticks) c->tick();
    total += std::chrono::steady_clock::now() - start;
    benchmark::ClobberMemory();
  }
  results[static_cast<int>(state.range(0))].per_tick = ns_per_car(state, total);
}

BENCHMARK(job_one_worker)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(job_all_workers)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(per_car_tick)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  fmt::print("\nns per car ({} workers)\n", tbb::info::default_concurrency());
  fmt::print("{:>7}  {:>10}  {:>11}  {:>9}  {:>14}  {:>15}\n", "cars", "1 worker", "all workers", "per tick",
             "tick/1 worker", "tick/all workers");
  for (const auto& [cars, t] : results) {
    if (t.one_worker <= 0 || t.all_workers <= 0 || t.per_tick <= 0) continue;
    fmt::print("{:>7}  {:>10.2f}  {:>11.2f}  {:>9.2f}  {:>14.2f}  {:>15.2f}\n", cars, t.one_worker, t.all_workers,
               t.per_tick, t.per_tick / t.one_worker, t.per_tick / t.all_workers);
  }
}
