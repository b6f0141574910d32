// Ray casts, sphere casts and overlaps: layer masks, triggers, start points inside colliders,
// half extents and freshness.
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::PhysicsWorld;
using engine::RigidBody;
using engine::SceneObject;
using engine::TriggerInteraction;
using engine::World;

struct PhysicsQueries : ::testing::Test {
  World world;
  // Must stay declared after `world`: members are initialized in declaration order, and the
  // service is fetched from the world already built.
  PhysicsWorld& physics = world.service<PhysicsWorld>();

  // A unit box (or of the given size) at z on the +Z axis.
  BoxCollider& wall(float z, int layer = 0, bool trigger = false, glm::vec3 size = glm::vec3(1)) {
    SceneObject& o = world.create_object("wall");
    o.set_layer(layer);
    o.transform().set_position({0, 0, z});
    auto& box = o.add_component<BoxCollider>();
    box.size = size;
    box.is_trigger = trigger;
    return box;
  }
  // Casts 100 m from the origin along +Z, the axis the walls are centred on. The result is empty
  // on a miss, so a test that applies -> directly relies on a hit.
  std::optional<engine::RaycastHit> ray_forward(unsigned mask = engine::default_raycast_mask,
                                                TriggerInteraction triggers = TriggerInteraction::ignore) {
    return physics.raycast({0, 0, 0}, {0, 0, 1}, 100, mask, triggers);
  }
  // Compares addresses, so it finds this very collider and not merely one of equal shape.
  static bool contains(const std::vector<Collider*>& found, const Collider& c) {
    return std::find(found.begin(), found.end(), &c) != found.end();
  }
};

TEST_F(PhysicsQueries, DefaultMaskSkipsLayerTwo) {
  // The wall on layer 2 is nearer, so a hit on the one behind proves that the mask skipped it
  // rather than that distance decided.
  BoxCollider& hidden = wall(5, 2);
  BoxCollider& behind = wall(10);
  auto hit = ray_forward();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &behind);
  // The centre is at 10 and half the unit box is 0.5, so the near face lies at 9.5. Its normal
  // points back at the ray's origin.
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(ray_forward(engine::all_layers)->collider, &hidden);
  EXPECT_FALSE(ray_forward(0u));  // an empty mask hits nothing
}

TEST_F(PhysicsQueries, RaysLandExactlyOnLargeBoxes) {
  SceneObject& road = world.create_object("road");
  // Two metres high and centred on the origin, so its top is at y = 1 and a ray from y = 5 travels
  // 4. The tolerance of 1e-4 is tighter than elsewhere in these tests, to show that the 200 m
  // extent costs no precision.
  road.add_component<BoxCollider>().size = {200, 2, 200};
  auto hit = physics.raycast({37, 5, -21}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit->distance, 4.0f, 1e-4f);
}

TEST_F(PhysicsQueries, TriggersAreIgnoredOrHitAsAsked) {
  BoxCollider& zone = wall(5, 0, true);
  BoxCollider& solid = wall(10);
  // The trigger stands in front of the solid wall, so ignoring triggers has to let the ray carry
  // on instead of ending it with a miss.
  EXPECT_EQ(ray_forward()->collider, &solid);
  EXPECT_EQ(ray_forward(engine::all_layers, TriggerInteraction::collide)->collider, &zone);
  EXPECT_TRUE(contains(physics.overlap_sphere({0, 0, 5}, 0.2f), zone));  // overlaps see triggers by default
  EXPECT_TRUE(physics.overlap_sphere({0, 0, 5}, 0.2f, engine::all_layers, TriggerInteraction::ignore).empty());
}

TEST_F(PhysicsQueries, RaysAndSphereCastsStartingInsideAColliderPassThroughIt) {
  // Spans -2 to 2 on each axis and so encloses the origin. Casts from there don't report it, but
  // an overlap at the same point does.
  BoxCollider& around = wall(0, 0, false, glm::vec3(4));
  BoxCollider& ahead = wall(10);
  auto hit = ray_forward();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &ahead);
  EXPECT_TRUE(contains(physics.overlap_sphere({0, 0, 0}, 0.1f), around));

  // A probe of the capsule's own radius from inside it up to the ceiling.
  SceneObject& character = world.create_object("character");
  // At x = 20 the probe is clear of both walls, so only the capsule and the ceiling are in play.
  character.transform().set_position({20, 1, 0});
  character.add_component<engine::CapsuleCollider>();
  SceneObject& ceiling = world.create_object("ceiling");
  ceiling.transform().set_position({20, 4, 0});
  auto& ceiling_box = ceiling.add_component<BoxCollider>();
  auto cast = physics.sphere_cast({20, 1, 0}, 0.5f, {0, 1, 0}, 10);
  ASSERT_TRUE(cast);
  EXPECT_EQ(cast->collider, &ceiling_box);
  // The ceiling's lower face is at 4 - 0.5 = 3.5. The sphere's centre starts at y = 1 and stops
  // one radius below the face, at 3.0, so it travels 2.
  EXPECT_NEAR(cast->distance, 2.0f, 0.02f);
}

TEST_F(PhysicsQueries, OverlapBoxTakesHalfExtentsAndRotation) {
  BoxCollider& near_box = wall(1.4f, 0, false, glm::vec3(0.5f));  // faces at 1.15 and 1.65
  // The argument is measured from the centre: 1.2 passes the near face at 1.15, while 1.1 in the
  // next check falls short of it.
  EXPECT_TRUE(physics.overlap_box({0, 0, 0}, {1.2f, 1.2f, 1.2f}).size() == 1);
  EXPECT_TRUE(physics.overlap_box({0, 0, 0}, {1.1f, 1.1f, 1.1f}).empty());  // a full size of 1.1 would reach 0.55
  // Long along X: turned 90° about Y it reaches along Z.
  glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // Unrotated, the box reaches only 0.1 along Z. Turned, its long half extent of 1.3 points along
  // Z and passes 1.15.
  EXPECT_TRUE(physics.overlap_box({0, 0, 0}, {1.3f, 0.1f, 0.1f}).empty());
  EXPECT_TRUE(contains(physics.overlap_box({0, 0, 0}, {1.3f, 0.1f, 0.1f}, turn), near_box));
}

// Both children are shapes of the car's one body, but each is filtered by its own object's layer:
// the bumper on layer 2 is skipped and the cab behind it is hit.
TEST_F(PhysicsQueries, BodyChildrenAreFilteredOneByOne) {
  SceneObject& car = world.create_object("car");
  car.add_component<RigidBody>().use_gravity = false;
  SceneObject& bumper = world.create_object("bumper", &car);
  bumper.set_layer(2);
  bumper.transform().set_local_position({0, 0, 5});
  bumper.add_component<BoxCollider>();
  SceneObject& cab = world.create_object("cab", &car);
  cab.transform().set_local_position({0, 0, 10});
  auto& cab_box = cab.add_component<BoxCollider>();
  auto hit = ray_forward();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &cab_box);
  // The collider is the child's, while the body is the one on the parent.
  EXPECT_EQ(hit->rigidbody, car.get_component<RigidBody>());
  EXPECT_EQ(ray_forward(engine::all_layers)->collider, bumper.get_component<Collider>());
  auto all = physics.raycast_all({0, 0, 0}, {0, 0, 1}, 100, engine::all_layers);
  ASSERT_EQ(all.size(), 2u);
  // Results come sorted from near to far: the bumper at 5, then the cab at 10.
  EXPECT_LT(all[0].distance, all[1].distance);
  // The last argument leaves out a whole body. Both children belong to it, so nothing is left to
  // hit even with the full mask.
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, engine::all_layers, TriggerInteraction::ignore,
                               car.get_component<RigidBody>()));
}

TEST_F(PhysicsQueries, QueriesSeeTransformWritesAtOnce) {
  BoxCollider& box = wall(5);
  ASSERT_TRUE(ray_forward());
  // The box now spans y from 9.5 to 10.5, off the ray at y = 0. The test runs no step at all, so
  // the query itself has to pick up the new pose.
  box.transform().set_position({0, 10, 5});  // no step in between
  EXPECT_FALSE(ray_forward());
  EXPECT_TRUE(contains(physics.overlap_sphere({0, 10, 5}, 0.1f), box));
  // Still centred at y = 10, a height of 30 spans -5 to 25, which puts the box across the ray
  // again.
  box.size = {1, 30, 1};  // shape fields too
  EXPECT_TRUE(ray_forward());
}

}  // namespace
