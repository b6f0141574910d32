// The bus template drives like a city bus: measured on a flat ground with its own components.
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_file.h"
#include "game/bus_driving.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::SceneObject;
using engine::World;

struct BusOnFlatGround : ::testing::Test {
  World world;
  SceneObject* bus = nullptr;
  engine::RigidBody* body = nullptr;

  void SetUp() override {
    auto& ground = world.create_object("Ground");  // a flat plane of two triangles, as the levels have
    auto& plane = ground.add_component<engine::MeshCollider>();
    plane.vertices = {{-2000, 0, -2000}, {-2000, 0, 2000}, {2000, 0, 2000}, {2000, 0, -2000}};
    plane.triangles = {0, 1, 2, 2, 3, 0};
    SceneObject& bus_template =
        engine::load_template_file(world, BUSGAME_SOURCE_DIR "/content/templates/bus.json");
    bus = &engine::instantiate(bus_template);
    body = bus->get_component<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    run(2.0);  // settle on the suspension
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5); ++i) world.run_frame(0.02f);
  }
  float speed_kmh() const { return glm::length(body->velocity()) * 3.6f; }
  void pedal(float vertical) { world.input().set_virtual_axis("Vertical", 1, vertical); }
  void steer(float horizontal) { world.input().set_virtual_axis("Horizontal", 1, horizontal); }
  // Seconds until the speed passes the mark (or the limit runs out).
  double seconds_until(bool (*reached)(float), float kmh_unused, double limit) {
    (void)kmh_unused;
    double t = 0;
    while (t < limit && !reached(speed_kmh())) {
      run(0.02);
      t += 0.02;
    }
    return t;
  }
};

TEST_F(BusOnFlatGround, RestsStillOnItsWheels) {
  const glm::vec3 before = bus->transform().position();
  run(5.0);
  EXPECT_LT(glm::length(bus->transform().position() - before), 0.01f);
  EXPECT_NEAR(before.y, 0.0f, 0.3f);  // the root stays near road level
}

TEST_F(BusOnFlatGround, AcceleratesLikeACityBusAndTopsOutInTownSpeeds) {
  pedal(1);
  const double to_50 = seconds_until([](float v) { return v >= 50.0f; }, 50, 40);
  EXPECT_GE(to_50, 8.0);
  EXPECT_LE(to_50, 16.0);
  run(60.0);
  EXPECT_GE(speed_kmh(), 60.0f);
  EXPECT_LE(speed_kmh(), 90.0f);
}

TEST_F(BusOnFlatGround, StopsFromFiftyWithinFourSeconds) {
  pedal(1);
  seconds_until([](float v) { return v >= 50.0f; }, 50, 40);
  pedal(0);
  auto* brake = bus->get_component<Brakecode>();
  ASSERT_NE(brake, nullptr);
  brake->Pressed();
  const double stop = seconds_until([](float v) { return v < 1.0f; }, 1, 20);
  EXPECT_LE(stop, 4.0);
}

TEST_F(BusOnFlatGround, TurnsOnACircleOfAboutTwentyMetres) {
  pedal(1);
  seconds_until([](float v) { return v >= 10.0f; }, 10, 20);
  pedal(0);
  steer(1);
  run(3.0);  // settle into the turn while coasting down to walking pace
  // On a steady circle the radius is the speed over the yaw rate.
  const float speed = glm::length(body->velocity());
  const float yaw_rate = std::abs(body->angular_velocity().y);
  ASSERT_GT(yaw_rate, 0.01f);
  const float diameter = 2.0f * speed / yaw_rate;
  EXPECT_GT(diameter, 15.0f);
  EXPECT_LT(diameter, 26.0f);
}

}  // namespace
