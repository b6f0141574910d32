// The capsule character controller: steps, walls, ground, slopes, bodies bouncing off it, triggers,
// queries and the capsule changing size.
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::BoxCollider;
using engine::CharacterController;
using engine::Collider;
using engine::CollisionFlags;
using engine::PhysicsWorld;
using engine::RigidBody;
using engine::SceneObject;
using engine::World;

constexpr float skin = 0.08f;  // the controller's default skin width

// Moves its character every fixed step as an on-foot controller does: sideways first, then
// vertically under its own gravity.
class Walker : public engine::Component {
 public:
  COMPONENT(Walker)
  glm::vec3 velocity{0.0f};  // horizontal, m/s
  float fall_speed = 0.0f;
  CollisionFlags side_flags = CollisionFlags::none;  // of the last sideways move

  void fixed_tick() override {
    auto& c = *get_component<CharacterController>();
    float dt = engine::frame_time();
    if (c.is_grounded() && fall_speed < 0.0f) fall_speed = 0.0f;
    side_flags = c.move(velocity * dt);
    fall_speed -= engine::gravity_acceleration * dt;
    c.move({0.0f, fall_speed * dt, 0.0f});
  }
};

// Counts trigger callbacks.
class Events : public engine::Component {
 public:
  COMPONENT(Events)
  int enters = 0, stays = 0, exits = 0;
  Collider* other = nullptr;
  void on_trigger_enter(Collider& c) override {
    ++enters;
    other = &c;
  }
  void on_trigger_stay(Collider&) override { ++stays; }
  void on_trigger_exit(Collider&) override { ++exits; }
};

struct PhysicsCharacter : ::testing::Test {
  World world;
  PhysicsWorld& physics = world.service<PhysicsWorld>();

  PhysicsCharacter() { box({0, -0.5f, 0}, {200, 1, 200}); }  // the floor: top face at y = 0

  SceneObject& box(glm::vec3 position, glm::vec3 size, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    SceneObject& o = world.create_object("box");
    o.transform().set_position_and_rotation(position, rotation);
    o.add_component<BoxCollider>().size = size;
    return o;
  }
  // A standing character with its feet (the capsule's bottom) at the object's origin.
  CharacterController& character(glm::vec3 feet) {
    SceneObject& o = world.create_object("player");
    o.set_tag("Player");
    o.transform().set_position(feet);
    auto& c = o.add_component<CharacterController>();
    c.center = {0, 1, 0};
    o.add_component<Walker>();
    return c;
  }
  static Walker& walker(CharacterController& c) { return *c.get_component<Walker>(); }
  static glm::vec3 feet(const CharacterController& c) { return c.transform().position(); }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(std::lround(s / engine::Time::fixed_step)); ++i)
      world.run_frame(engine::Time::fixed_step);
  }
};

TEST_F(PhysicsCharacter, ClimbsStepsUpToTheStepOffsetOnly) {
  struct Case {
    float step;
    bool climbed;
  } cases[] = {{0.1f, true}, {0.28f, true}, {0.35f, false}, {0.6f, false}};
  float z = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    z += 10;
    box({2, c.step / 2, z}, {2, c.step, 4});  // its near face at x = 1
    CharacterController& player = character({0, 0.1f, z});
    seconds(0.3f);
    walker(player).velocity = {2, 0, 0};
    seconds(1.2f);
    if (c.climbed) {
      EXPECT_NEAR(feet(player).y, c.step + skin, 0.02f);
      EXPECT_GT(feet(player).x, 1.5f);
    } else {
      EXPECT_NEAR(feet(player).y, skin, 0.02f);
      EXPECT_GT(feet(player).x, 0.3f);  // it walked up to the step and stopped there
      EXPECT_LT(feet(player).x, 1 - 0.4f);  // short of the edge
      EXPECT_TRUE(has(walker(player).side_flags, CollisionFlags::sides));
    }
    EXPECT_TRUE(player.is_grounded());
  }
}

TEST_F(PhysicsCharacter, StopsAtAWallAndSlidesAlongOneHitAtAnAngle) {
  box({0, 1.5f, 3.5f}, {20, 3, 1});  // its face at z = 3
  struct Case {
    float heading;  // degrees from +Z toward +X
    float x_after;  // after 3 s at 2 m/s: the part along the wall is kept
  } cases[] = {{0, 0.0f}, {45, 3 * std::sqrt(2.0f)}, {-60, -3 * std::sqrt(3.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    CharacterController& player = character({0, 0.1f, 0});
    seconds(0.2f);
    float a = glm::radians(c.heading);
    walker(player).velocity = 2.0f * glm::vec3(std::sin(a), 0, std::cos(a));
    seconds(3.0f);
    EXPECT_NEAR(feet(player).z, 3 - player.radius - skin, 0.02f);
    EXPECT_NEAR(feet(player).x, c.x_after, 0.05f);
    EXPECT_NEAR(feet(player).y, skin, 0.02f);
    EXPECT_TRUE(has(walker(player).side_flags, CollisionFlags::sides));
    world.destroy(player.object());
  }
}

TEST_F(PhysicsCharacter, GroundedOnTheFloorAndNotInTheAir) {
  CharacterController& player = character({0, 2, 0});
  seconds(0.1f);
  EXPECT_FALSE(player.is_grounded());
  EXPECT_EQ(player.collision_flags(), CollisionFlags::none);
  EXPECT_LT(player.velocity().y, -0.5f);
  seconds(1.0f);
  EXPECT_TRUE(player.is_grounded());
  EXPECT_EQ(player.collision_flags(), CollisionFlags::below);
  EXPECT_NEAR(feet(player).y, skin, 0.02f);
  EXPECT_NEAR(player.velocity().y, 0.0f, 1e-3f);

  walker(player).velocity = {0, 0, 2};  // walking keeps it on the ground, at walking speed
  seconds(0.5f);
  EXPECT_TRUE(player.is_grounded());
  EXPECT_NEAR(player.velocity().z, 2.0f, 1e-3f);
  EXPECT_NEAR(feet(player).y, skin, 0.02f);

  walker(player).fall_speed = 5;  // a jump: in the air until it lands again
  seconds(0.1f);
  EXPECT_FALSE(player.is_grounded());
  EXPECT_GT(feet(player).y, 0.3f);
  seconds(1.0f);
  EXPECT_TRUE(player.is_grounded());
}

TEST_F(PhysicsCharacter, WalksUpSlopesWithinTheLimitOnly) {
  struct Case {
    float degrees;
    bool climbed;
  } cases[] = {{30, true}, {40, true}, {50, false}, {70, false}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    x += 10;
    // A ramp rising along +Z from the floor at z = 2.
    glm::quat tilt = glm::angleAxis(glm::radians(-c.degrees), glm::vec3(1, 0, 0));
    box(glm::vec3(x, 0, 2) + tilt * glm::vec3(0, -0.5f, 10), {4, 1, 20}, tilt);
    CharacterController& player = character({x, 0.1f, 0});
    seconds(0.2f);
    walker(player).velocity = {0, 0, 2};
    seconds(3.0f);
    if (c.climbed) {
      EXPECT_GT(feet(player).z, 5.0f);
      EXPECT_GT(feet(player).y, (feet(player).z - 2) * std::tan(glm::radians(c.degrees)) - 0.1f);
    } else {
      EXPECT_LT(feet(player).z, 2.0f);
      EXPECT_LT(feet(player).y, player.step_offset);
    }
  }
}

TEST_F(PhysicsCharacter, DynamicBodiesBounceOffWithoutPushingIt) {
  CharacterController& player = character({0, 0.1f, 0});
  seconds(0.2f);
  glm::vec3 before = feet(player);
  SceneObject& crate = box({3, 1, 0}, glm::vec3(0.5f));
  auto& body = crate.add_component<RigidBody>();
  body.mass = 50;
  body.use_gravity = false;
  body.set_velocity({-8, 0, 0});
  seconds(1.0f);
  EXPECT_NEAR(glm::distance(feet(player), before), 0.0f, 1e-4f);
  EXPECT_GT(crate.transform().position().x, player.radius + 0.25f - 0.02f);  // it did not pass through
  EXPECT_GT(body.velocity().x, -0.5f);                                          // it was stopped
}

TEST_F(PhysicsCharacter, TriggersSeeItAsABodyAndMissItOnceDisabled) {
  SceneObject& zone = box({3, 1, 0}, {2, 3, 2});
  zone.get_component<BoxCollider>()->is_trigger = true;
  Events& zone_events = zone.add_component<Events>();
  CharacterController& player = character({0, 0.1f, 0});
  Events& player_events = player.object().add_component<Events>();
  seconds(0.2f);
  walker(player).velocity = {2, 0, 0};
  seconds(3.0f);  // through the zone and out
  for (Events* e : {&zone_events, &player_events}) {
    EXPECT_EQ(e->enters, 1);
    EXPECT_EQ(e->exits, 1);
    EXPECT_GT(e->stays, 60);  // 3 m inside at 2 m/s: 75 steps
  }
  ASSERT_EQ(zone_events.other, &player);
  EXPECT_TRUE(zone_events.other->object().compare_tag("Player"));

  walker(player).velocity = {-2, 0, 0};
  seconds(1.5f);  // back inside
  walker(player).velocity = {0, 0, 0};
  EXPECT_EQ(zone_events.enters, 2);
  player.set_enabled(false);
  glm::vec3 parked = feet(player);
  EXPECT_EQ(player.move({0, 0, 1}), CollisionFlags::none);
  EXPECT_EQ(feet(player), parked);
  int stays = zone_events.stays;
  seconds(0.5f);
  EXPECT_EQ(zone_events.exits, 1);  // it left the physics, not the zone
  EXPECT_EQ(zone_events.stays, stays);
  player.set_enabled(true);
  seconds(0.1f);
  EXPECT_EQ(zone_events.enters, 3);
}

TEST_F(PhysicsCharacter, RaysHitTheCapsuleAndCastsFromInsideIgnoreIt) {
  CharacterController& player = character({0, 0.1f, 0});
  seconds(0.2f);
  auto hit = physics.raycast({-5, 1, 0}, {1, 0, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &player);
  EXPECT_EQ(hit->rigidbody, nullptr);
  EXPECT_NEAR(hit->distance, 5 - player.radius, 1e-3f);
  // A ceiling probe from inside the capsule sees only what is above it.
  glm::vec3 probe = feet(player) + glm::vec3(0, 0.25f, 0);
  EXPECT_FALSE(physics.sphere_cast(probe, 0.25f, {0, 1, 0}, 1.75f));
  SceneObject& ceiling = box({0, 2.5f, 0}, {4, 0.2f, 4});
  auto above = physics.sphere_cast(probe, 0.25f, {0, 1, 0}, 2.5f);
  ASSERT_TRUE(above);
  EXPECT_EQ(above->collider, ceiling.get_component<Collider>());

  player.set_enabled(false);  // a disabled capsule leaves the physics
  EXPECT_FALSE(physics.raycast({-5, 1, 0}, {1, 0, 0}, 10));
}

TEST_F(PhysicsCharacter, CrouchedCapsulePassesUnderWhatStopsItStanding) {
  box({4, 1.75f, 0}, {4, 0.5f, 4});  // a low roof from x = 2, its underside at 1.5 m
  struct Case {
    bool crouched;
    float x_after;
  } cases[] = {{false, 2 - 0.5f - skin}, {true, 4.0f}};  // crouched, it walks freely for 2 s
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crouched);
    CharacterController& player = character({0, 0.1f, 0});
    seconds(0.2f);
    if (c.crouched) {
      player.height /= 2;
      player.center /= 2;
    }
    walker(player).velocity = {2, 0, 0};
    seconds(2.0f);
    EXPECT_NEAR(feet(player).x, c.x_after, 0.05f);
    EXPECT_NEAR(feet(player).y, skin, 0.02f);
    world.destroy(player.object());
  }
}

}  // namespace
