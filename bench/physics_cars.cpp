// Cost of one fixed physics step for 10, 100 and 1000 four-wheel cars rolling on a plane: through
// our layer (bodies, colliders and wheel colliders stepped by the world), and Bullet alone
// stepping the same bodies with the same number of ray casts done directly. Prints both and
// their ratio.
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <fmt/core.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

// Two benchmarks build the same grid of cars, layer_cars through engine::World and bullet_cars
// directly in Bullet, and both keep the setup outside the timed part. Each adds up the clock time
// of its own steps and passes the total to report, which stores the mean in that benchmark's half
// of the `results` entry for the car count. main has to run the benchmarks before it prints, since
// the table is read from `results` alone.
constexpr float step = 0.02f;
constexpr float plane_half_size = 5000;
constexpr float car_mass = 1200;
constexpr float cruise_speed = 10;
const glm::vec3 car_size{1.8f, 0.6f, 4.0f};
const glm::vec3 wheel_mounts[] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
constexpr float wheel_radius = 0.35f, suspension_distance = 0.3f;
// 200 steps of 0.02 s are 4 s of driving, about 40 m at cruise_speed. The grid reaches at most 144
// m from the centre, so the cars stay far inside the 5000 m half size of the plane.
constexpr int steps_per_run = 200;

// Cars stand on a grid, 32 to a row.
glm::vec3 car_position(int i) { return {(i % 32) * 6.0f - 96.0f, 0.45f, (i / 32) * 9.0f - 144.0f}; }

// Milliseconds per fixed step, by car count: layer first, Bullet second.
std::map<int, std::pair<double, double>> results;

double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Call this after the timing loop, when state.iterations() is the full count. `slot` refers into
// `results`, so the assignment is what fills the final table. With 100 cars the ray counter reads
// 400, one ray per wheel.
void report(benchmark::State& state, double total_ms, double& slot) {
  slot = total_ms / static_cast<double>(state.iterations());
  state.counters["ms_per_step"] = slot;
  state.counters["rays_per_step"] = static_cast<double>(state.range(0) * 4);
}

void layer_cars(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::World world;
  auto& plane = world.create_object("plane").add_component<engine::MeshCollider>();
  plane.vertices = {{-plane_half_size, 0, -plane_half_size}, {plane_half_size, 0, -plane_half_size},
                    {plane_half_size, 0, plane_half_size}, {-plane_half_size, 0, plane_half_size}};
  // Both triangles are wound so that their normals point up (+y). The Bullet benchmark lists its
  // corners in the same winding.
  plane.triangles = {0, 2, 1, 0, 3, 2};
  std::vector<engine::RigidBody*> bodies;
  world.begin_batch();
  for (int i = 0; i < count; ++i) {
    engine::SceneObject& root = world.create_object("car");
    root.transform().set_position(car_position(i));
    auto& box = root.add_component<engine::BoxCollider>();
    box.size = car_size;
    // Lifts the box by half its height, 0.3, so its underside is level with the root's origin and
    // with the wheel mounts at y = 0.
    box.center = {0, car_size.y / 2, 0};
    auto& body = root.add_component<engine::RigidBody>();
    body.mass = car_mass;
    bodies.push_back(&body);
    for (glm::vec3 mount : wheel_mounts) {
      engine::SceneObject& child = world.create_object("wheel", &root);
      child.transform().set_local_position(mount);
      auto& wheel = child.add_component<engine::WheelCollider>();
      wheel.radius = wheel_radius;
      wheel.suspension_distance = suspension_distance;
    }
  }
  world.end_batch();
  // These 50 frames are 1 s of game time and stay out of the total. The cruise speed is set only
  // afterwards, so the cars come to rest on their wheels before they start rolling.
  for (int i = 0; i < 50; ++i) world.run_frame(step);  // settle on the springs
  for (engine::RigidBody* body : bodies) body->set_velocity({0, 0, cruise_speed});

  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world.run_frame(step);
    total += elapsed_ms(start);
  }
  report(state, total, results[count].first);
}

// Bullet alone: the same compound box bodies, moving at the same speed without gravity (the
// wheels are what holds them up in the layer), and four ray casts per car and step.
void bullet_cars(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld bullet(&dispatcher, &broadphase, &solver, &configuration);
  bullet.setGravity(btVector3(0, 0, 0));

  btTriangleMesh plane_mesh;
  const float s = plane_half_size;
  // Bullet's mesh shape refers to this triangle mesh instead of copying it, so the mesh has to
  // outlive plane_shape.
  plane_mesh.addTriangle(btVector3(-s, 0, -s), btVector3(s, 0, s), btVector3(s, 0, -s));
  plane_mesh.addTriangle(btVector3(-s, 0, -s), btVector3(-s, 0, s), btVector3(s, 0, s));
  btBvhTriangleMeshShape plane_shape(&plane_mesh, true);
  btCollisionObject plane;
  plane.setCollisionShape(&plane_shape);
  plane.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  bullet.addCollisionObject(&plane);

  btBoxShape box(btVector3(car_size.x / 2, car_size.y / 2, car_size.z / 2));
  // Bullet takes raw pointers and owns none of these objects. Holding them by unique_ptr keeps
  // their addresses fixed while the vectors grow; all the compound shapes share the one box.
  std::vector<std::unique_ptr<btCompoundShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < count; ++i) {
    auto& shape = shapes.emplace_back(std::make_unique<btCompoundShape>());
    shape->addChildShape(btTransform::getIdentity(), &box);
    btVector3 inertia;
    box.calculateLocalInertia(car_mass, inertia);
    auto& body = bodies.emplace_back(std::make_unique<btRigidBody>(car_mass, nullptr, shape.get(), inertia));
    const glm::vec3 p = car_position(i);
    // Here the body's origin is the centre of the box, not its underside as in the layer, hence
    // the added half height: 0.42 + 0.3 = 0.72. The pose is set on the body directly because no
    // motion state was given.
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, 0.42f + car_size.y / 2, p.z)));
    // Keeps Bullet from putting bodies to sleep, so every step pays for all of them.
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setLinearVelocity(btVector3(0, 0, cruise_speed));
    bullet.addRigidBody(body.get());
  }

  // The rays start on the underside of the car's own box, so that body is filtered out; other
  // objects still go through Bullet's usual group and mask test.
  struct SkipOwnBody : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* own;
    SkipOwnBody(const btVector3& from, const btVector3& to, const btCollisionObject* body)
        : ClosestRayResultCallback(from, to), own(body) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != own && ClosestRayResultCallback::needsCollision(proxy);
    }
  };
  const float ray_length = suspension_distance + wheel_radius;
  float hit_sum = 0;

  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& body : bodies) {
      const btTransform& frame = body->getWorldTransform();
      for (glm::vec3 mount : wheel_mounts) {
        // Taking off half the height turns a mount measured from the underside into one measured
        // from the box centre. An upright car's ray starts at y = 0.42 and is 0.65 long, so it
        // meets the plane at a fraction of about 0.65. A miss would leave the fraction at 1.
        const btVector3 from = frame * btVector3(mount.x, mount.y - car_size.y / 2, mount.z);
        const btVector3 to = from - frame.getBasis().getColumn(1) * ray_length;
        SkipOwnBody ray(from, to, body.get());
        bullet.rayTest(from, to, ray);
        hit_sum += ray.m_closestHitFraction;
      }
    }
    // Advances 0.02 s in four substeps of 0.005 s; the 8 is only an upper limit. The rays above
    // are cast once per step, not once per substep.
    bullet.stepSimulation(step, 8, step / 4);
    total += elapsed_ms(start);
  }
  // Makes the ray results count as used, so the compiler cannot drop the work that produced them.
  benchmark::DoNotOptimize(hit_sum);
  report(state, total, results[count].second);
}

BENCHMARK(layer_cars)->Arg(10)->Arg(100)->Arg(1000)->Iterations(steps_per_run)->Unit(benchmark::kMillisecond);
BENCHMARK(bullet_cars)->Arg(10)->Arg(100)->Arg(1000)->Iterations(steps_per_run)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  fmt::print("\n{:>6}  {:>14}  {:>14}  {:>6}\n", "cars", "layer ms/step", "bullet ms/step", "ratio");
  for (const auto& [cars, times] : results) {
    const auto [layer, bullet] = times;
    // A half that never ran, for example because of a benchmark filter, is still 0; its row is
    // left out, which also avoids dividing by zero. A ratio above 1 means the layer is slower.
    if (layer > 0 && bullet > 0) fmt::print("{:>6}  {:>14.3f}  {:>14.3f}  {:>6.2f}\n", cars, layer, bullet, layer / bullet);
  }
}
