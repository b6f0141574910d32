// Instantiation: deep copies of object trees with their components and field values.
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/scene/instantiate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::List;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::World;

// Builds small object trees, copies them with engine::instantiate and checks that references
// within the tree lead to the copy while references out of it stay as they were. TestCloneCounter
// writes its creation and enable steps to this journal, which shows when and in what order a copy
// comes to life. All tests share the journal, so SetUp clears it, and tests that build a live
// source first clear it again before the copy they look at.
std::vector<std::string> journal;

// Notes its creation and enable steps with its label, which is a field: a copy's label shows
// that fields were copied before the copy's creation step ran.
class TestCloneCounter : public Component {
 public:
  COMPONENT(TestCloneCounter)
  std::string label = "unset";
  FIELDS(label)
  void on_create() override { journal.push_back(label + ".create"); }
  void on_enable() override { journal.push_back(label + ".enable"); }
};

// Puts a reference inside a nested record, where copying has to find and redirect it too.
struct TestCloneTuning {
  float grip = 0.0f;
  Ref<SceneObject> anchor;
  RECORD_FIELDS(grip, anchor)
};

// Holds references as an object, a component, a transform, list entries and part of a record, so
// each form is followed during a copy.
class TestCloneLinks : public Component {
 public:
  COMPONENT(TestCloneLinks)
  float value = 0.0f;
  Ref<SceneObject> inner;
  Ref<TestCloneCounter> inner_component;
  Ref<Transform> outside;
  List<Ref<SceneObject>> many;
  TestCloneTuning tuning;
  FIELDS(value, inner, inner_component, outside, many, tuning)
};

REGISTER_COMPONENT(TestCloneCounter);
REGISTER_COMPONENT(TestCloneLinks);

class SceneInstantiate : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }

  // A car with a wheel, a disabled counter on the car and links into and out of the tree.
  SceneObject& make_car(SceneObject& outsider) {
    SceneObject& car = world.create_object("Car");
    car.set_tag("Vehicle");
    car.set_layer(8);
    SceneObject& wheel = world.create_object("Wheel", &car);
    wheel.transform().set_local_position({1, 0, 2});
    auto& counter = wheel.add_component<TestCloneCounter>();
    counter.label = "wheel";
    // This counter keeps the label "unset" and is disabled, so a copy of it notes a creation step
    // but no enable step.
    car.add_component<TestCloneCounter>().set_enabled(false);
    auto& links = car.add_component<TestCloneLinks>();
    links.value = 3.5f;
    links.inner = &wheel;
    links.inner_component = &counter;
    links.outside = &outsider.transform();
    // Mixes a child, an object outside the tree and the root itself; a copy must redirect the
    // first and the last and leave the middle one.
    links.many = {&wheel, &outsider, &car};
    links.tuning = {0.75f, &wheel};
    return car;
  }

  World world;
};

TEST_F(SceneInstantiate, CopyPointsIntoItselfAndKeepsOutsideReferences) {
  SceneObject& outsider = world.create_object("Outsider");
  SceneObject& car = make_car(outsider);
  SceneObject& copy = engine::instantiate(car);

  ASSERT_NE(&copy, &car);
  EXPECT_EQ(copy.name(), "Car");
  EXPECT_EQ(copy.tag(), "Vehicle");
  EXPECT_EQ(copy.layer(), 8);
  ASSERT_EQ(copy.children().size(), 1u);
  SceneObject* wheel = copy.children()[0];
  EXPECT_EQ(wheel->transform().local_position(), glm::vec3(1, 0, 2));
  EXPECT_FALSE(copy.get_component<TestCloneCounter>()->enabled());

  auto* links = copy.get_component<TestCloneLinks>();
  ASSERT_NE(links, nullptr);
  EXPECT_FLOAT_EQ(links->value, 3.5f);
  EXPECT_EQ(links->inner.get(), wheel);
  // A component reference is redirected to the matching component on the copied wheel, not just to
  // the object.
  EXPECT_EQ(links->inner_component.get(), wheel->get_component<TestCloneCounter>());
  EXPECT_EQ(links->outside.get(), &outsider.transform());
  ASSERT_EQ(links->many.size(), 3u);
  EXPECT_EQ(links->many[0].get(), wheel);
  EXPECT_EQ(links->many[1].get(), &outsider);
  EXPECT_EQ(links->many[2].get(), &copy);
  EXPECT_FLOAT_EQ(links->tuning.grip, 0.75f);
  EXPECT_EQ(links->tuning.anchor.get(), wheel);

  // The source is left as it was.
  EXPECT_EQ(car.get_component<TestCloneLinks>()->inner.get(), car.children()[0]);
}

TEST_F(SceneInstantiate, CreationStepsOfTheCopyRunBeforeInstantiateReturns) {
  SceneObject& outsider = world.create_object("Outsider");
  SceneObject& car = make_car(outsider);
  SceneObject& garage = world.create_object("Garage");
  // With the parent at x 10, a position of 12 read as local would end up at 22, so the check below
  // proves that the arguments are in world space.
  garage.transform().set_position({10, 0, 0});
  journal.clear();

  SceneObject& copy = engine::instantiate(car, {12, 0, 3}, engine::from_euler({0, 90, 0}), &garage);

  // The root's component comes before the child's, and the disabled one is created but not
  // enabled.
  EXPECT_EQ(journal, (std::vector<std::string>{"unset.create", "wheel.create", "wheel.enable"}));
  EXPECT_EQ(copy.parent(), &garage);
  EXPECT_TRUE(copy.live());
  // The position is worked out through the parent, so a small rounding error is allowed.
  EXPECT_NEAR(glm::distance(copy.transform().position(), glm::vec3(12, 0, 3)), 0.0f, 1e-5f);
  EXPECT_TRUE(engine::rotations_equal(copy.transform().rotation(), engine::from_euler({0, 90, 0})));
}

// A copy can be dormant for two reasons: it takes over the source's own inactive state, or it is
// active itself under a parent that is not live. In both cases its creation steps wait until it
// goes live.
TEST_F(SceneInstantiate, DormantSourceOrDormantParentGivesADormantCopy) {
  SceneObject& outsider = world.create_object("Outsider");
  SceneObject& car = make_car(outsider);
  SceneObject& shed = world.create_object("Shed");
  shed.set_active(false);
  car.set_active(false);
  journal.clear();

  SceneObject& copy = engine::instantiate(car);
  EXPECT_FALSE(copy.active_self());
  EXPECT_FALSE(copy.live());
  car.set_active(true);
  // Waking the source writes entries of its own, which must not be taken for the copy's.
  journal.clear();
  SceneObject& in_shed = engine::instantiate(car, &shed);
  EXPECT_TRUE(in_shed.active_self());
  EXPECT_FALSE(in_shed.live());
  EXPECT_TRUE(journal.empty());

  copy.set_active(true);
  // The creation entries appear here because making the dormant copy did not run them.
  EXPECT_EQ(journal, (std::vector<std::string>{"unset.create", "wheel.create", "wheel.enable"}));
}

TEST_F(SceneInstantiate, ResourceTemplateGivesALiveSceneCopy) {
  SceneObject& prefab = world.create_resource_object("Prefab");
  SceneObject& part = world.create_resource_object("Part", &prefab);
  part.add_component<TestCloneCounter>().label = "part";
  prefab.add_component<TestCloneLinks>().inner = &part;

  SceneObject& copy = engine::instantiate(prefab);

  EXPECT_FALSE(copy.is_resource());
  EXPECT_TRUE(copy.live());
  // The journal was not cleared after the template was built, so this also shows that the template
  // ran no creation step.
  EXPECT_EQ(journal, (std::vector<std::string>{"part.create", "part.enable"}));
  EXPECT_EQ(copy.get_component<TestCloneLinks>()->inner.get(), copy.children()[0]);
  // The source has the same name, so finding the copy shows that the search passes over resource
  // objects.
  EXPECT_EQ(world.find("Prefab"), &copy);  // the template itself stays out of the scene
  EXPECT_FALSE(prefab.live());
}

}  // namespace
