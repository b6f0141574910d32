// Traffic in a generated grid city: the spawn manager's pools of 10, 100 and 1,000 traffic cars and
// as many traffic motorcycles (and 1,000 cars alone), filled and driving, at 50 frames a second
// (one physics step each) on two worker threads. The cost of a frame is split into the parallel steering pass, the
// vehicles' own updates, the physics step with its contact dispatch (and, of that, the vehicles'
// contact callbacks), and the rest of the frame. Prints the figures.
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "motorcycles/motorcycle_controller.h"
#include "traffic/parallel_steering.h"
#include "traffic/spawning.h"
#include "traffic/vehicle_ai.h"
#include "traffic/waypoints.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <tbb/global_control.h>

#include <glm/geometric.hpp>

#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using engine::SceneObject;

// A City builds streets, vehicle templates and a spawn manager in one world, and fill then runs
// frames until the pools are mostly on the road. The vehicles and the steering pass are subclasses
// that time their base class's callbacks and add the result to the global `tally`, while two
// marker components time the physics step between them. The benchmark function clears `tally`
// after filling, runs the measured frames and stores the averages per frame in `results`. main
// prints that table once all the benchmarks have finished.
constexpr float step = 0.02f;
constexpr int streets = 12;          // each way
constexpr float block = 100;         // metres between streets
constexpr float lane = 2.25f;        // lane centre right of the street's centre line
constexpr float clearance = 6.5f;    // lanes stop this far from a junction's centre
constexpr float node_gap = 18;       // at most, between nodes along a lane
constexpr int measured_frames = 250;  // 5 s of play
constexpr int workers = 2;

// ---- Where the time goes

struct Split {
  // Milliseconds: sums while in `tally`, averages per frame once in `results`. `contacts` is a
  // part of `physics`, not an addition to it.
  double pass = 0, vehicles = 0, physics = 0, contacts = 0, total = 0;
  int cars_active = 0, bikes_active = 0;
};
// Global because the components that add to it are created inside the world and have no link to
// the benchmark. The additions are not synchronised, so timed callbacks must not run at the same
// time as each other.
Split tally;  // of the frames being measured
// Meaningful only while step_open is true.
Clock::time_point fixed_ticks_done;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Adds the time `call` takes to `slot`.
template <class F>
void timed(double& slot, F&& call) {
  const auto start = Clock::now();
  call();
  slot += ms_since(start);
}

// Times the whole steering pass, including any wait inside the base tick. The qualified call is
// needed: a plain tick() would call this override again without end.
class TimedPass final : public Kr_AI_Multi_thread {
 public:
  void tick() override { timed(tally.pass, [this] { Kr_AI_Multi_thread::tick(); }); }
};

// late_tick counts as vehicle time and the trigger callbacks as contact time. Anything else the
// base class does in a frame is not timed here and shows up in the physics or remaining figures.
class TimedCar final : public KrVehicleAI {
 public:
  COMPONENT(TimedCar)
  void late_tick() override { timed(tally.vehicles, [this] { KrVehicleAI::late_tick(); }); }
  void on_trigger_enter(engine::Collider& other) override {
    timed(tally.contacts, [&] { KrVehicleAI::on_trigger_enter(other); });
  }
  void on_trigger_exit(engine::Collider& other) override {
    timed(tally.contacts, [&] { KrVehicleAI::on_trigger_exit(other); });
  }
};

// Unlike the car, the bike is also timed in fixed_tick. That call comes before LastFixedTick takes
// its stamp, so it is not counted again as physics.
class TimedBike final : public UL_MotorCycleController {
 public:
  COMPONENT(TimedBike)
  void fixed_tick() override { timed(tally.vehicles, [this] { UL_MotorCycleController::fixed_tick(); }); }
  void late_tick() override { timed(tally.vehicles, [this] { UL_MotorCycleController::late_tick(); }); }
  void on_trigger_enter(engine::Collider& other) override {
    timed(tally.contacts, [&] { UL_MotorCycleController::on_trigger_enter(other); });
  }
  void on_trigger_exit(engine::Collider& other) override {
    timed(tally.contacts, [&] { UL_MotorCycleController::on_trigger_exit(other); });
  }
};

// A physics step runs from the last fixed tick of its step to the first fixed tick of the next
// step or the first tick of the frame.
bool step_open = false;

// Does nothing when no step is open, so calling it from both fixed_tick and tick counts no step
// twice. In a frame with two physics steps, the second round of fixed ticks closes the first step
// and the frame's tick closes the second.
void close_step() {
  if (step_open) tally.physics += ms_since(fixed_ticks_done);
  step_open = false;
}

// Its order value puts it behind the other fixed ticks, so the stamp is taken after the vehicles
// have done their fixed work.
class LastFixedTick final : public engine::Component {
 public:
  COMPONENT(LastFixedTick)
  int execution_order() const override { return INT_MAX; }
  void fixed_tick() override {
    fixed_ticks_done = Clock::now();
    step_open = true;
  }
};

// The counterpart of LastFixedTick: it has to come before the other components, or their ticks
// would be counted as physics.
class FirstTicks final : public engine::Component {
 public:
  COMPONENT(FirstTicks)
  int execution_order() const override { return INT_MIN; }
  void fixed_tick() override { close_step(); }
  void tick() override { close_step(); }
};

REGISTER_COMPONENT(TimedCar);
REGISTER_COMPONENT(TimedBike);

// ---- The city

glm::vec3 right_of(glm::vec3 d) { return glm::normalize(glm::vec3(d.z, 0.0f, -d.x)); }

// Owns the world; `spawner` points to a component that lives in it. Construct it first, then call
// fill once before measuring.
struct City {
  engine::World world;
  KrSpawnManager* spawner = nullptr;

  City(int cars, int bikes) {
    world.begin_batch();
    SceneObject& ground = world.create_object("Ground");
    // The box is 1 m thick, so a centre at -0.5 puts its top at y = 0, the height of the lane
    // nodes.
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<engine::BoxCollider>().size = {4000, 1, 4000};
    world.create_object("Player").set_tag("Player");  // at the centre
    build_streets();
    SceneObject& templates = world.create_object("Templates");
    // The parent is switched off before the templates are built under it; they serve as models for
    // the spawn manager, not as traffic.
    templates.set_active(false);
    SceneObject& car = car_template(templates);
    SceneObject& bike = bike_template(templates);
    SceneObject& system = world.create_object("TrafficSystem");
    spawner = &system.add_component<KrSpawnManager>();
    spawner->_spawntype = KrSpawnManager::SpawnType::AutoGenerated;
    spawner->vehicles = {&car};
    // With no bikes wanted, the list stays empty as well as the limit being 0, which gives the run
    // with cars alone.
    if (bikes > 0) spawner->MotorBikes = {&bike};
    spawner->MaxAllowedVehicles = cars;
    spawner->MaxNumberOfSpwanedBikes = bikes;
    // Both distances go well beyond the city: its corner junctions are about 778 m from the player
    // at the centre.
    spawner->NearestSpawnDistance = 2000;
    spawner->BikeDistPoolDistance = 2000;
    spawner->BoxSize = {2.5f, 2, 5};
    system.add_component(std::make_unique<TimedPass>());
    system.add_component<LastFixedTick>();
    system.add_component<FirstTicks>();
    world.end_batch();
  }

  // Streets on a grid, a lane each way; at every junction a lane goes straight on, else right,
  // else left.
  void build_streets() {
    // Centres the grid on the origin: 100 * 11 / 2 = 550, so junctions run from -550 to 550 on
    // both axes.
    const float half = block * (streets - 1) / 2;
    const auto junction = [&](int i, int j) { return glm::vec3(i * block - half, 0, j * block - half); };
    struct Lane {
      KrNodeManager* first;
      KrNodeManager* last;
      glm::vec3 direction;
    };
    // Each lane is entered twice, under the junction it leaves and under the one it reaches, so
    // that the second pass can join them.
    std::map<std::pair<int, int>, std::vector<Lane>> leaving, arriving;
    SceneObject& parent = world.create_object("Lanes");
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int i = 0; i < streets; ++i)
      for (int j = 0; j < streets; ++j)
        for (const auto& d : dirs) {
          const int ti = i + d[0], tj = j + d[1];
          // Junctions on the border have no lane leading out of the grid.
          if (ti < 0 || tj < 0 || ti >= streets || tj >= streets) continue;
          const glm::vec3 from = junction(i, j), to = junction(ti, tj), dir = glm::normalize(to - from);
          // Going towards +x from the junction at (-550, -550), right is -z, so the lane runs from
          // x = -543.5 to -456.5 at z = -552.25. Its 87 m need ceil(87 / 18) = 5 pieces of 17.4 m.
          const glm::vec3 a = from + dir * clearance + right_of(dir) * lane, b = to - dir * clearance + right_of(dir) * lane;
          const int pieces = static_cast<int>(std::ceil(glm::length(b - a) / node_gap));
          KrNodeManager* previous = nullptr;
          Lane l{nullptr, nullptr, dir};
          // Runs to `pieces` inclusive, since 5 pieces need 6 nodes, one on each end of the lane.
          for (int k = 0; k <= pieces; ++k) {
            SceneObject& node = world.create_object("Node", &parent);
            node.set_tag("Nodes");
            node.transform().set_position_and_rotation(a + (b - a) * (static_cast<float>(k) / pieces),
                                                       engine::look_rotation(dir));
            node.add_component<engine::MeshRenderer>();
            auto& manager = node.add_component<KrNodeManager>();
            if (previous) previous->NextNode = &manager;
            else l.first = &manager;
            previous = &manager;
          }
          l.last = previous;
          leaving[{i, j}].push_back(l);
          arriving[{ti, tj}].push_back(l);
        }
    // Needs a pass of its own, because a lane can only be joined once all the lanes leaving its
    // junction exist.
    for (auto& [at, lanes] : arriving)
      for (const Lane& in : lanes) {
        const glm::vec3 right = right_of(in.direction);
        // The first direction that has a lane wins, and turning back is not among them. A lane
        // reaching the +x border can't go straight on and takes the right turn; in the corner
        // where that is missing too, it goes left. Directions lie along the axes, so their dot
        // products are 1, 0 or -1 and the 0.99 test accepts only the same direction.
        for (glm::vec3 wanted : {in.direction, right, -right}) {
          for (const Lane& out : leaving[at])
            if (glm::dot(out.direction, wanted) > 0.99f) in.last->ConnectedNode.emplace_back(out.first);
          if (!in.last->ConnectedNode.empty()) break;
        }
      }
  }

  // A saloon: a 1300 kg body on four wheel colliders, its sensor 4–12 m ahead.
  SceneObject& car_template(SceneObject& parent) {
    SceneObject& root = world.create_object("Car", &parent);
    root.set_tag("AIVehicle");
    auto& body = root.add_component<engine::RigidBody>();
    body.mass = 1300;
    body.angular_drag = 5;
    auto& box = root.add_component<engine::BoxCollider>();
    box.size = {1.8f, 1.4f, 4.5f};
    box.center = {0, 1.0f, 0};
    // The template carries the timed subclass, so that the callbacks reach the wrappers. The cast
    // relies on TimedCar deriving from KrVehicleAI.
    auto& ai = static_cast<KrVehicleAI&>(root.add_component(std::make_unique<TimedCar>()));
    // Stiff enough for a quarter of the car's weight to press a spring in by 6 cm: 1300 * 9.81 / 4
    // is about 3188 N, and dividing by 0.06 gives about 53,100 N/m.
    const float spring = 1300 * 9.81f / 4 / 0.06f;
    for (int i = 0; i < 4; ++i) {
      // Wheels 0 and 1 are the front pair and 2 and 3 the rear; even numbers have negative x.
      // Colliders and models are added in the same turn of the loop, so equal indices in the two
      // lists mean the same wheel.
      const glm::vec3 at{(i % 2 ? 0.775f : -0.775f), 0.37f, (i < 2 ? 1.35f : -1.35f)};
      SceneObject& holder = world.create_object("WC", &root);
      holder.transform().set_local_position(at);
      auto& wheel = holder.add_component<engine::WheelCollider>();
      wheel.radius = 0.33f;
      wheel.suspension_distance = 0.2f;
      wheel.suspension_spring = {spring, spring * 0.1f, 0.5f};
      wheel.force_app_point_distance = 0.7f;
      wheel.forward_friction.stiffness = 1.5f;
      wheel.forward_friction.asymptote_value = 0.75f;
      wheel.sideways_friction.stiffness = 1.5f;
      SceneObject& model = world.create_object("W", &root);
      // The height equals the wheel radius, so the model touches y = 0 when the root stands there.
      model.transform().set_local_position({at.x, 0.33f, at.z});
      (i < 2 ? ai.frontwheel : ai.rearwheel).emplace_back(&wheel);
      (i < 2 ? ai.frontwheelmeshes : ai.rearwheelmeshes).emplace_back(&model);
    }
    SceneObject& sensor = world.create_object("Sensor", &root);
    auto& trigger = sensor.add_component<engine::BoxCollider>();
    trigger.is_trigger = true;
    // The body box ends 2.25 m ahead of the origin, so the sensor starts 1.75 m beyond it and does
    // not overlap the car itself.
    trigger.center = {0, 1.0f, 8.0f};
    trigger.size = {2.6f, 1.6f, 8.0f};
    ai.EngineTorque = 1800;
    ai.m_ridigbodycenterofmass = {0, -0.3f, 0};
    ai.SpawnDistance = 4000;
    return root;
  }

  // A 180 kg traffic bike on two wheel colliders, its sensor 2–8 m ahead.
  SceneObject& bike_template(SceneObject& parent) {
    SceneObject& root = world.create_object("Bike", &parent);
    root.set_tag("AIBike");
    root.add_component<engine::RigidBody>().mass = 180;
    auto& box = root.add_component<engine::BoxCollider>();
    box.size = {0.5f, 0.6f, 1.9f};
    box.center = {0, 0.6f, 0};
    auto& bike = static_cast<UL_MotorCycleController&>(root.add_component(std::make_unique<TimedBike>()));
    bike.GetControllerType = UL_MotorCycleController::ControllerType::AI;
    // The first turn makes the front wheel and the second the rear, each with its collider and its
    // mesh at the same z.
    for (int i = 0; i < 2; ++i) {
      const float z = i == 0 ? 0.7f : -0.7f;
      SceneObject& holder = world.create_object("WC", &root);
      holder.transform().set_local_position({0, 0.33f, z});
      auto& wheel = holder.add_component<engine::WheelCollider>();
      wheel.radius = 0.3f;
      wheel.suspension_distance = 0.15f;
      wheel.suspension_spring = {20000, 2000, 0.5f};
      SceneObject& mesh = world.create_object("Mesh", &root);
      mesh.transform().set_local_position({0, 0.3f, z});
      (i == 0 ? bike.FrontWheelCol : bike.RearWheelCol) = &wheel;
      (i == 0 ? bike.FrontWheelMesh : bike.RearWheelMesh) = &mesh.transform();
    }
    SceneObject& sensor = world.create_object("Sensor", &root);
    auto& trigger = sensor.add_component<engine::BoxCollider>();
    trigger.is_trigger = true;
    trigger.center = {0, 0.8f, 5};
    trigger.size = {3, 1.2f, 6};
    return root;
  }

  PoolCount cars() const { return count_pool(spawner->SpawnedVeh); }
  PoolCount bikes() const { return count_pool(spawner->SpawnedBikes); }

  // Spawning one car and one bike per attempt would take minutes to fill the big pools: extra
  // attempts every frame until nearly every entry is out, then two seconds for traffic to settle.
  void fill() {
    // Whole-number arithmetic rounds down: a pool of 1000 wants 950 and one of 10 wants 9. An
    // empty pool wants 0 and is satisfied at once. The sizes are read before the first frame, so
    // the pools must already hold their entries by then.
    const int cars_wanted = static_cast<int>(spawner->SpawnedVeh.size()) * 95 / 100;
    const int bikes_wanted = static_cast<int>(spawner->SpawnedBikes.size()) * 95 / 100;
    world.run_frame(step);  // the spawn manager finds the player before its first frame
    // Gives up after 1500 frames, 30 s of game time, without reporting it; the active counts in
    // the output show how full the pools really were.
    for (int frame = 0; frame < 1500 && (cars().active < cars_wanted || bikes().active < bikes_wanted); ++frame) {
      for (int k = 0; k < 40; ++k) {
        spawner->ManageSpawnAI();
        spawner->ManageSpawnBikes();
      }
      world.run_frame(step);
    }
    for (int frame = 0; frame < 100; ++frame) world.run_frame(step);
  }
};

std::map<std::pair<int, int>, Split> results;  // by pool sizes, cars and bikes

void city(benchmark::State& state) {
  // Has to stay alive for the whole function, as the limit on worker threads is lifted when it is
  // destroyed.
  tbb::global_control two(tbb::global_control::max_allowed_parallelism, workers);
  const std::pair<int, int> pools{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  City c(pools.first, pools.second);
  c.fill();
  // Building and filling went through the same timed callbacks, so their time is thrown away here.
  tally = {};
  for (auto _ : state) timed(tally.total, [&] { c.world.run_frame(step); });
  const double frames = static_cast<double>(state.iterations());
  Split& r = results[pools];
  // The times are averages over the frames, but the active counts are a single reading after the
  // last one.
  r = {tally.pass / frames,    tally.vehicles / frames, tally.physics / frames, tally.contacts / frames,
       tally.total / frames, c.cars().active,         c.bikes().active};
  state.counters["ms_per_frame"] = r.total;
  state.counters["cars_active"] = r.cars_active;
  state.counters["bikes_active"] = r.bikes_active;
}

// The fixed iteration count also spares the library its trial runs, each of which would build and
// fill a city again.
BENCHMARK(city)
    ->Args({10, 10})
    ->Args({100, 100})
    ->Args({1000, 1000})
    ->Args({1000, 0})
    ->Iterations(measured_frames)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  fmt::print("\nms per frame at 50 Hz, {} workers ({} x {} street grid)\n", workers, streets, streets);
  fmt::print("{:>11}  {:>11}  {:>7}  {:>6}  {:>8}  {:>8}  {:>9}  {:>6}\n", "pools", "active", "frame", "pass",
             "vehicles", "physics", "contacts", "other");
  // The last column is what remains of the frame. Contacts are not subtracted, because they are
  // already inside physics: a 10 ms frame with 1 of pass, 2 of vehicles, 5 of physics and 1 of
  // contacts leaves 2.
  for (const auto& [pools, r] : results)
    fmt::print("{:>5} {:>5}  {:>5} {:>5}  {:>7.2f}  {:>6.2f}  {:>8.2f}  {:>8.2f}  {:>9.2f}  {:>6.2f}\n", pools.first,
               pools.second, r.cars_active, r.bikes_active, r.total, r.pass, r.vehicles, r.physics, r.contacts,
               r.total - r.pass - r.vehicles - r.physics);
  fmt::print("pools and active: cars, bikes\n");
  fmt::print("physics: the step with its contact dispatch; contacts: the vehicles' callbacks within it\n");
}
