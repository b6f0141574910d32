// Trigger and collision callbacks: which pairs report, when, to whom, and what a pair that ends
// because a collider vanished sends.
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/contacts.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::Collision;
using engine::Component;
using engine::RigidBody;
using engine::SceneObject;
using engine::SphereCollider;
using engine::World;

// Counts every contact callback it gets.
class Events : public Component {
 public:
  COMPONENT(Events)
  int enters = 0, stays = 0, exits = 0;
  // Raw addresses in order of arrival, so front() is the first collider that entered. The tests
  // compare them with live colliders and don't dereference them.
  std::vector<Collider*> others;
  // Whole copies, so normals and velocities can be read long after the step that reported them.
  // Only the enter callback appends, so the size is the number of separate impacts.
  std::vector<Collision> collisions;
  void on_trigger_enter(Collider& other) override {
    ++enters;
    others.push_back(&other);
  }
  void on_trigger_stay(Collider&) override { ++stays; }
  void on_trigger_exit(Collider&) override { ++exits; }
  void on_collision_enter(const Collision& c) override { collisions.push_back(c); }
};

// `none` means no RigidBody component at all: the collider stands alone and counts as static.
enum class Body { none, dynamic, kinematic };

struct Side {
  Body body;
  bool trigger;
};

// gtest builds a new fixture for each TEST_F, so tests share no world. Cases looped over inside
// one test do share it, and objects of earlier cases stay there.
struct PhysicsContacts : ::testing::Test {
  World world;

  // Builds one participant: a box with full edge lengths `size`, a RigidBody unless the side has
  // none, and an Events on the same object. The pose is set before the components are added and
  // before any step, so the first step already sees the object in place.
  SceneObject& make(Side side, glm::vec3 position, glm::vec3 size, const char* name) {
    SceneObject& o = world.create_object(name);
    o.transform().set_position(position);
    auto& box = o.add_component<BoxCollider>();
    box.size = size;
    box.is_trigger = side.trigger;
    if (side.body != Body::none) {
      auto& body = o.add_component<RigidBody>();
      // Without gravity a dynamic body stays where a test put it, so overlaps begin and end only
      // by the test's own moves or by contact response.
      body.use_gravity = false;
      body.is_kinematic = side.body == Body::kinematic;
    }
    o.add_component<Events>();
    return o;
  }
  // Dereferences without a check, so the object must carry an Events. Children created by hand
  // need their own before this is called.
  static Events& events(SceneObject& o) { return *o.get_component<Events>(); }
  // Advances each frame by exactly one fixed step, so one call of the loop body is one physics
  // step. The expected stay counts depend on this one-to-one ratio.
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.run_frame(engine::Time::fixed_step);
  }
};

// Runs each combination through one entry and one separation and checks both sides, since a pair
// reports to both objects or to neither. A trigger pair needs a body on at least one side, and a
// collision needs a dynamic body.
TEST_F(PhysicsContacts, PairingTable) {
  struct Case {
    const char* name;
    Side a, b;
    // A reporting trigger pair gives 1, 3, 1: stay already fires in the step of entry, so three
    // steps together make three stays, and the fourth step sends the exit without another stay.
    int enters, stays, exits, collisions;  // each side, after 3 steps together and 1 apart
  } cases[] = {
      {"static trigger, dynamic body", {Body::none, true}, {Body::dynamic, false}, 1, 3, 1, 0},
      {"static trigger, kinematic body", {Body::none, true}, {Body::kinematic, false}, 1, 3, 1, 0},
      {"static trigger, trigger on a body", {Body::none, true}, {Body::kinematic, true}, 1, 3, 1, 0},
      {"body trigger, dynamic body", {Body::kinematic, true}, {Body::dynamic, false}, 1, 3, 1, 0},
      {"static trigger, static collider", {Body::none, true}, {Body::none, false}, 0, 0, 0, 0},
      {"two static triggers", {Body::none, true}, {Body::none, true}, 0, 0, 0, 0},
      {"static collider, dynamic body", {Body::none, false}, {Body::dynamic, false}, 0, 0, 0, 1},
      {"kinematic, dynamic", {Body::kinematic, false}, {Body::dynamic, false}, 0, 0, 0, 1},
      {"kinematic, static collider", {Body::kinematic, false}, {Body::none, false}, 0, 0, 0, 0},
      {"kinematic, kinematic", {Body::kinematic, false}, {Body::kinematic, false}, 0, 0, 0, 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 100;  // each case far from the others
    SceneObject& a = make(c.a, {x, 0, 0}, {2, 2, 2}, "a");
    // Side a spans y from -1 to 1 and side b from 0 to 1, so they overlap from the first step.
    SceneObject& b = make(c.b, {x, 0.5f, 0}, {1, 1, 1}, "b");
    steps(3);
    // At y = 50 the lower face of b is at 49.5, far above a, whose top is near 1. The step that
    // follows ends the pair.
    b.transform().set_position({x, 50, 0});
    steps(1);
    for (SceneObject* o : {&a, &b}) {
      Events& e = events(*o);
      EXPECT_EQ(e.enters, c.enters) << o->name();
      EXPECT_EQ(e.stays, c.stays) << o->name();
      EXPECT_EQ(e.exits, c.exits) << o->name();
      EXPECT_EQ(static_cast<int>(e.collisions.size()), c.collisions) << o->name();
    }
    // front() on an empty vector is undefined, so the partner is checked only for cases that
    // expect an enter.
    if (c.enters > 0) {
      EXPECT_EQ(events(a).others.front(), b.get_component<Collider>());
      EXPECT_EQ(events(b).others.front(), a.get_component<Collider>());
    }
  }
}

TEST_F(PhysicsContacts, CollidersOfOneBodyNeverPair) {
  SceneObject& car = make({Body::dynamic, false}, {0, 0, 0}, {2, 1, 4}, "car");
  // The child has no RigidBody of its own, so its collider belongs to the car's body, and two
  // colliders of one body are not a pair even when one is a trigger.
  SceneObject& sensor = world.create_object("sensor", &car);
  sensor.add_component<BoxCollider>().is_trigger = true;  // inside the car's own box
  sensor.add_component<Events>();
  steps(3);
  // The counters only grow from zero, so a zero sum proves that each of them is zero.
  EXPECT_EQ(events(car).enters + events(car).stays + events(car).exits, 0);
  EXPECT_EQ(events(sensor).enters + events(sensor).stays, 0);
}

TEST_F(PhysicsContacts, StayFiresInTheStepOfEntry) {
  make({Body::none, true}, {0, 0, 0}, {1, 1, 1}, "zone");
  SceneObject& car = make({Body::dynamic, false}, {-3, 0, 0}, {1, 1, 1}, "car");
  // The zone's face is at x = -0.5 and the car's front at -2.5. The 2 m gap at 0.4 m per step
  // takes about five steps.
  car.get_component<RigidBody>()->set_velocity({20, 0, 0});  // 0.4 m per step
  Events& e = events(car);
  // Steps singly and stops right after the enter, so the stay count belongs to that very step. The
  // bound of 20 steps, or 8 m of travel, makes a missing enter fail the assertion below instead of
  // looping forever.
  for (int i = 0; i < 20 && e.enters == 0; ++i) steps(1);
  ASSERT_EQ(e.enters, 1);
  EXPECT_EQ(e.stays, 1);
}

TEST_F(PhysicsContacts, ChildSensorReportsToTheBodysObjectToo) {
  SceneObject& car = make({Body::dynamic, false}, {0, 0, 0}, {2, 1, 4}, "car");
  SceneObject& sensor = world.create_object("sensor", &car);
  sensor.transform().set_local_position({0, 0, 6});
  auto& sensor_box = sensor.add_component<BoxCollider>();
  sensor_box.is_trigger = true;
  // The sensor spans z from 3 to 9 and the wall from 7.5 to 8.5, while the car's own box ends at
  // 2. The car's object therefore hears of the wall only through its child's collider.
  sensor_box.size = {2, 1, 6};
  sensor.add_component<Events>();
  SceneObject& wall = make({Body::none, false}, {0, 0, 8}, {4, 4, 1}, "wall");  // touches only the sensor
  steps(1);
  EXPECT_EQ(events(car).enters, 1);
  EXPECT_EQ(events(sensor).enters, 1);
  ASSERT_EQ(events(wall).enters, 1);  // once, although the sensor's body is elsewhere
  EXPECT_EQ(events(car).others.front(), wall.get_component<Collider>());
  EXPECT_EQ(events(wall).others.front(), &sensor_box);
  // A trigger contact sends no collision callback, although the wall is solid and the body
  // dynamic.
  EXPECT_TRUE(events(car).collisions.empty());
}

// Removing a collider by any of these ways ends the pair silently, unlike moving apart, which
// sends an exit. Listeners therefore can't rely on enters and exits balancing.
TEST_F(PhysicsContacts, ColliderThatVanishesSendsNoExitAndComingBackEntersAgain) {
  enum class Way { body_dormant, collider_disabled, body_destroyed, trigger_dormant };
  struct Case {
    const char* name;
    Way way;
    bool comes_back;
  } cases[] = {{"body dormant", Way::body_dormant, true},
               {"collider disabled", Way::collider_disabled, true},
               {"body destroyed", Way::body_destroyed, false},
               {"trigger dormant", Way::trigger_dormant, true}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 100;
    SceneObject& zone = make({Body::none, true}, {x, 0, 0}, {4, 4, 4}, "zone");
    SceneObject& car = make({Body::dynamic, false}, {x, 0, 0}, {1, 1, 1}, "car");
    steps(2);
    ASSERT_EQ(events(zone).enters, 1);
    // The watcher has to be the side that stays active. The car watches when the zone goes
    // dormant, and the zone watches otherwise, which also keeps the reference valid once the car
    // is destroyed.
    Events& watcher = events(c.way == Way::trigger_dormant ? car : zone);
    switch (c.way) {
      case Way::body_dormant: car.set_active(false); break;
      case Way::collider_disabled: car.get_component<BoxCollider>()->set_enabled(false); break;
      case Way::body_destroyed: world.destroy(car); break;
      case Way::trigger_dormant: zone.set_active(false); break;
    }
    // Taken after the change but before the next steps, so the comparison below counts only stays
    // sent once the collider was gone.
    int stays = watcher.stays;
    steps(3);
    EXPECT_EQ(watcher.exits, 0);
    EXPECT_EQ(watcher.stays, stays);
    // A destroyed car can't be brought back, and its reference must not be used again.
    if (!c.comes_back) continue;
    switch (c.way) {
      case Way::body_dormant: car.set_active(true); break;
      case Way::collider_disabled: car.get_component<BoxCollider>()->set_enabled(true); break;
      case Way::trigger_dormant: zone.set_active(true); break;
      // Not reached because of the continue above; it keeps the switch complete for the enum.
      case Way::body_destroyed: break;
    }
    steps(1);
    // One enter from the first overlap and one from the return, still with no exit between them.
    EXPECT_EQ(watcher.enters, 2);
    EXPECT_EQ(watcher.exits, 0);
  }
}

TEST_F(PhysicsContacts, CollisionEnterCarriesTheOtherSideNormalAndRelativeVelocity) {
  SceneObject& floor = make({Body::none, false}, {0, -0.5f, 0}, {10, 1, 10}, "floor");
  SceneObject& box = make({Body::dynamic, false}, {0, 0.6f, 0}, {1, 1, 1}, "box");
  box.get_component<RigidBody>()->set_velocity({0, -4, 0});
  steps(100);  // hits, then rests: still one contact
  ASSERT_EQ(events(floor).collisions.size(), 1u);
  ASSERT_EQ(events(box).collisions.size(), 1u);

  const Collision& on_box = events(box).collisions.front();
  EXPECT_EQ(on_box.collider, floor.get_component<Collider>());
  // The floor has a collider but no RigidBody, so the body pointer is null while collider and
  // object are set.
  EXPECT_EQ(on_box.rigidbody, nullptr);
  EXPECT_EQ(on_box.object, &floor);
  ASSERT_FALSE(on_box.contacts.empty());
  EXPECT_NEAR(on_box.contacts.front().normal.y, 1.0f, 1e-3f);  // from the floor toward the box
  EXPECT_NEAR(on_box.contacts.front().point.y, 0.0f, 0.05f);
  // The floor's velocity minus the box's, at the start of the step of impact.
  EXPECT_NEAR(on_box.relative_velocity.y, 4.2f, 0.3f);

  // The same impact seen from the floor: the other side is now the box, and both normal and
  // relative velocity change sign. With the box falling at 4 m/s, the box is told about +4 and the
  // floor about -4.
  const Collision& on_floor = events(floor).collisions.front();
  EXPECT_EQ(on_floor.collider, box.get_component<Collider>());
  EXPECT_EQ(on_floor.rigidbody, box.get_component<RigidBody>());
  EXPECT_NEAR(on_floor.contacts.front().normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(on_floor.relative_velocity.y, -4.2f, 0.3f);
}

TEST_F(PhysicsContacts, DebugDataHoldsTheLastStepsContactsWhileEnabled) {
  auto& physics = world.service<engine::PhysicsWorld>();
  make({Body::none, false}, {0, -0.5f, 0}, {10, 1, 10}, "floor");
  // Gravity goes back on so that the box settles: it drops 0.1 m to the floor, about 7 steps, well
  // within the 20 run below.
  make({Body::dynamic, false}, {0, 0.6f, 0}, {1, 1, 1}, "box").get_component<RigidBody>()->use_gravity = true;
  steps(20);  // resting
  // The box is touching the floor here, yet nothing is collected until debugging is enabled.
  EXPECT_TRUE(physics.debug_contacts().empty());
  physics.set_debug_enabled(true);
  physics.add_debug_line({0, 0, 0}, {1, 0, 0}, {0, 1, 0});  // dropped at the next step
  steps(1);
  ASSERT_FALSE(physics.debug_contacts().empty());
  // Equal sizes show two things: each contact adds one line, and the line added by hand before the
  // step is gone.
  EXPECT_EQ(physics.debug_lines().size(), physics.debug_contacts().size());
  for (const engine::ContactPoint& c : physics.debug_contacts()) {
    EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
    // Only the axis is checked; the sign is left open because it depends on which side the normal
    // is taken from.
    EXPECT_NEAR(std::abs(c.normal.y), 1.0f, 1e-3f);
  }
}

TEST_F(PhysicsContacts, RewritingTriggerSettingsKeepsThePair) {
  SceneObject& zone = world.create_object("zone");
  auto& sphere = zone.add_component<SphereCollider>();
  sphere.is_trigger = true;
  sphere.radius = 2;
  zone.add_component<Events>();
  make({Body::dynamic, false}, {0, 0, 0}, {1, 1, 1}, "car");
  for (int i = 0; i < 5; ++i) {
    // Writing a value the field already holds must not restart the pair. A restart would show up
    // as a second enter or a missing stay.
    sphere.radius = 2;  // the value it has
    sphere.is_trigger = true;
    sphere.set_enabled(true);
    steps(1);
  }
  sphere.radius = 3;  // a real change that keeps the overlap
  steps(2);
  EXPECT_EQ(events(zone).enters, 1);
  EXPECT_EQ(events(zone).exits, 0);
  // Five steps in the loop plus two after the radius change, one stay for each, so the pair was
  // not interrupted.
  EXPECT_EQ(events(zone).stays, 7);
}

TEST_F(PhysicsContacts, DetectCollisionsOffTakesTheBodyOutOfAllPairs) {
  SceneObject& zone = make({Body::none, true}, {0, 0, 0}, {4, 4, 4}, "zone");
  SceneObject& car = make({Body::dynamic, false}, {0, 0, 0}, {1, 1, 1}, "car");
  car.get_component<RigidBody>()->detect_collisions = false;
  steps(2);
  EXPECT_EQ(events(zone).enters, 0);
  // The car hasn't moved, so switching detection on is enough for an overlap that already exists
  // to enter at the next step.
  car.get_component<RigidBody>()->detect_collisions = true;
  steps(1);
  EXPECT_EQ(events(zone).enters, 1);
}

TEST_F(PhysicsContacts, LayerMatrixSeparatesLayers) {
  auto& physics = world.service<engine::PhysicsWorld>();
  SceneObject& zone = make({Body::none, true}, {0, 0, 0}, {4, 4, 4}, "zone");
  SceneObject& car = make({Body::dynamic, false}, {0, 0, 0}, {1, 1, 1}, "car");
  // Layers and matrix are set before the first step; otherwise the overlapping pair would already
  // have entered.
  zone.set_layer(8);
  car.set_layer(9);
  physics.set_layer_collision(9, 8, false);
  // Set as (9, 8) and read as (8, 9): the matrix is symmetric, so the order of the two layers
  // doesn't matter.
  EXPECT_FALSE(physics.layers_collide(8, 9));
  steps(2);
  EXPECT_EQ(events(zone).enters, 0);
  physics.set_layer_collision(8, 9, true);
  steps(1);
  EXPECT_EQ(events(zone).enters, 1);
  car.set_layer(10);  // still allowed: the pair goes on
  steps(1);
  EXPECT_EQ(events(zone).enters, 1);
  // One stay from the step of entry and one after the change to layer 10, which continues the pair
  // without a new enter.
  EXPECT_EQ(events(zone).stays, 2);
  physics.set_layer_collision(8, 10, false);  // no longer allowed: the pair ends
  steps(1);
  // A pair ended by the matrix does send an exit, in contrast to one whose collider vanished. The
  // exit step adds no stay, so the count remains 2.
  EXPECT_EQ(events(zone).exits, 1);
  EXPECT_EQ(events(zone).stays, 2);
}

}  // namespace
