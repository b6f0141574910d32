// The vehicle monitors: the flip test, removing vehicles that lie flipped far away, recycling
// flipped or far unseen vehicles, and the anti-roll bar.
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "traffic/vehicle_monitors.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <ostream>
#include <string>

namespace {

using engine::SceneObject;

constexpr float frame = 0.02f;

void run(engine::World& world, float seconds) {
  for (int i = 0, n = static_cast<int>(seconds / frame + 0.5f); i < n; ++i) world.run_frame(frame);
}

struct FlipCase {
  const char* name;
  glm::vec3 euler;  // pitch, yaw, roll in degrees
  bool flipped;
};
void PrintTo(const FlipCase& c, std::ostream* out) { *out << c.name; }

class FlipTest : public ::testing::TestWithParam<FlipCase> {};

// Up against down: upside down, or within 7.2° of horizontal (|up·down| < 0.125); right against
// down: rolled until right is within 34.4° of vertical (|right·down| > 0.825).
TEST_P(FlipTest, TellsFlippedFromUpright) {
  engine::World world;
  SceneObject& car = world.create_object("Car");
  car.transform().set_euler_angles(GetParam().euler);
  EXPECT_EQ(is_flipped(car.transform()), GetParam().flipped);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlipTest,
    ::testing::Values(FlipCase{"upright", {0, 0, 0}, false}, FlipCase{"turned", {0, 217, 0}, false},
                      FlipCase{"upside_down", {0, 0, 180}, true}, FlipCase{"on_its_side", {0, 40, 90}, true},
                      FlipCase{"rolled_55", {0, 0, 55}, false}, FlipCase{"rolled_56", {0, 0, 56}, true},
                      FlipCase{"rolled_left_56", {0, 0, 304}, true}, FlipCase{"nose_up_82", {278, 0, 0}, false},
                      FlipCase{"nose_up_83", {277, 0, 0}, true}, FlipCase{"nose_down_95", {95, 0, 0}, true},
                      FlipCase{"pitched_30_rolled_30", {30, 0, 30}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Monitored : ::testing::Test {
  engine::World world;
  SceneObject& player = world.create_object("Bus");
  SceneObject& car = world.create_object("Car");
  SceneObject& body_mesh = world.create_object("Body", &car);

  Monitored() {
    player.set_tag("Player");
    body_mesh.add_component<engine::MeshRenderer>();
  }
  void lie_on_its_side_at(glm::vec3 p) { car.transform().set_position_and_rotation(p, engine::from_euler({0, 0, 90})); }
};

TEST_F(Monitored, AVehicleFlippedForFiveSecondsFarFromThePlayerIsDestroyed) {
  auto& flip = car.add_component<KrCheckFlip>();
  const engine::Ref<SceneObject> kept = &car;
  lie_on_its_side_at({0, 0, 100.5f});
  run(world, 4.9f);
  ASSERT_TRUE(kept);
  EXPECT_NEAR(flip.mytime, 4.9f, 0.03f);
  run(world, 0.2f);
  EXPECT_FALSE(kept);
}

TEST_F(Monitored, AVehicleFlippedWithinAHundredMetresIsNeverDestroyed) {
  auto& flip = car.add_component<KrCheckFlip>();
  const engine::Ref<SceneObject> kept = &car;
  lie_on_its_side_at({0, 0, 100});
  run(world, 20);
  ASSERT_TRUE(kept);
  // The time it lay flipped is kept: once the player is farther, it goes at once.
  EXPECT_GT(flip.mytime, 19.9f);
  player.transform().set_position({0, 0, -10});
  world.run_frame(frame);
  EXPECT_FALSE(kept);
}

TEST_F(Monitored, CrashStateSendsAVehicleLyingOnItsSideBackInTheSameTick) {
  car.add_component<KrCheckForCrashState>();
  world.run_frame(frame);
  ASSERT_TRUE(car.live());
  car.transform().set_euler_angles({0, 0, 85});  // |up·down| = 0.087
  world.run_frame(frame);
  EXPECT_FALSE(car.live());
  EXPECT_TRUE(car.alive()) << "back in the pool, not destroyed";
}

struct FarCase {
  const char* name;
  float distance;
  bool in_view;
  bool recycled;
};
void PrintTo(const FarCase& c, std::ostream* out) { *out << c.name; }

class CrashStateFar : public Monitored, public ::testing::WithParamInterface<FarCase> {};

// With OptimizeForMobile, every UpdateSpeed seconds: more than 100 m away and unseen goes back.
TEST_P(CrashStateFar, RecyclesVehiclesFarAwayAndUnseen) {
  const FarCase& c = GetParam();
  SceneObject& camera = world.create_object("Camera");
  camera.add_component<engine::Camera>();
  camera.transform().set_euler_angles({0, c.in_view ? 0.0f : 180.0f, 0});
  auto& monitor = car.add_component<KrCheckForCrashState>();
  monitor.OptimizeForMobile = true;
  monitor.UpdateSpeed = 2;
  car.transform().set_position({0, 0, c.distance});
  run(world, 0.9f);
  EXPECT_EQ(monitor.mesh.get(), body_mesh.get_component<engine::MeshRenderer>()) << "the first in the hierarchy";
  EXPECT_TRUE(car.live()) << "first check after 1 s";
  run(world, 0.2f);
  EXPECT_EQ(!car.live(), c.recycled);
}

INSTANTIATE_TEST_SUITE_P(Table, CrashStateFar,
                         ::testing::Values(FarCase{"far_unseen", 100.1f, false, true},
                                           FarCase{"far_seen", 300, true, false},
                                           FarCase{"near_unseen", 100, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Rate of roll (about the car's forward axis, positive raising the right side) after the bar has
// acted for one physics step, for an axle of two wheels under a box body, from rest at `height`
// over a plane, rolled `roll` degrees. A fresh world each time, so that runs compare exactly.
float roll_rate(float height, float roll, float factor, bool check_body = false) {
  engine::World world;
  SceneObject& ground = world.create_object("Ground");
  ground.transform().set_position({0, -0.5f, 0});
  ground.add_component<engine::BoxCollider>().size = {200, 1, 200};
  SceneObject& car = world.create_object("Car");
  car.transform().set_position_and_rotation({0, height, 0}, engine::from_euler({0, 0, roll}));
  auto& body = car.add_component<engine::RigidBody>();
  body.mass = 1000;
  car.add_component<engine::BoxCollider>().size = {1.2f, 0.5f, 3};
  auto& bar = car.add_component<KrSpringBalance>();
  bar.AntiRollFactor = factor;
  for (float side : {-0.8f, 0.8f}) {
    SceneObject& holder = world.create_object("Wheel", &car);
    holder.transform().set_local_position({side, -0.2f, 0});
    auto& wheel = holder.add_component<engine::WheelCollider>();
    wheel.radius = 0.3f;
    wheel.suspension_distance = 0.3f;
    wheel.suspension_spring = {40000, 4000, 0.5f};
    (side < 0 ? bar.m_mywheelleft : bar.m_mywheelright) = &wheel;
  }
  world.run_frame(frame);  // the bar adds its force in the tick, for the next step
  world.run_frame(frame);
  if (check_body) {
    EXPECT_EQ(bar.CarRigidBody.get(), &body) << "the body on its own object";
  }
  return glm::dot(body.angular_velocity(), car.transform().forward());
}

// Rolled 4° to the right, the right spring is the more compressed: the bar pushes that side up
// and the other down.
TEST(SpringBalance, LiftsTheMoreCompressedSide) {
  EXPECT_GT(roll_rate(0.55f, -4, 200000, true), roll_rate(0.55f, -4, 0) + 0.05f);
}

TEST(SpringBalance, AppliesNothingWithBothWheelsInTheAirOrTheRightOneOff) {
  EXPECT_EQ(roll_rate(5, -4, 1e7f), roll_rate(5, -4, 0)) << "both in the air";
  // Rolled 25° to the left the right wheel hangs in the air; its empty contact, read last, stops
  // the bar although the left wheel is down.
  EXPECT_EQ(roll_rate(0.6f, 25, 1e7f), roll_rate(0.6f, 25, 0));
}

TEST(SpringBalance, WithTheLeftWheelInTheAirPushesTheRightSideUp) {
  EXPECT_GT(roll_rate(0.6f, -25, 1e6f), roll_rate(0.6f, -25, 0) + 0.05f);
}

}  // namespace
