// Scene files: loading, references, errors, and saving back to the same text.
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_file.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
// Loads JSON scene files into a World and checks the objects, field values and references that
// come out, then saves the world and loads that text again. The component types here exist for
// these tests; files name them by type string, so each is registered before a test can load it.
// The SceneFile fixture sets the content folder first, because template paths inside a scene are
// resolved against it. Faulty files come from a table of endings joined to one common start, and
// each has to fail with an exact place and leave the world as it was.
enum class TestGear { park, drive };
}
// The strings stand in the order of the enumerators, and the error expected for a bad gear lists
// them in that order too.
ENUM_NAMES(TestGear, "park", "drive");

namespace {

using engine::Component;
using engine::List;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::World;
using testing::HasSubstr;
using testing::StartsWith;

// A plain record nested in a component, alone and in a vector. A field that the file leaves out
// keeps the default given here.
struct TestSettings {
  float a = 0.0f;
  int b = 0;
  RECORD_FIELDS(a, b)
};

// The unknown field error lists this type's fields, so a new field here changes the text expected
// in bad_files.
class TestWheel : public Component {
 public:
  COMPONENT(TestWheel)
  float radius = 0.3f;
  FIELDS(radius)
};

// The default of 1 differs from the 7 expected in the reference test, which shows that the value
// came from the file.
class TestBrake : public Component {
 public:
  COMPONENT(TestBrake)
  int strength = 1;
  FIELDS(strength)
};

// Holds a reference to each kind of target: an object, a transform, a component by exact type and
// a component by base type. The two wheel fields tell apart two components of the same type on one
// object.
class TestLinks : public Component {
 public:
  COMPONENT(TestLinks)
  Ref<SceneObject> target;
  Ref<Transform> place;
  Ref<TestWheel> first_wheel;
  Ref<TestWheel> second_wheel;
  Ref<TestBrake> brake;
  Ref<Component> any;
  FIELDS(target, place, first_wheel, second_wheel, brake, any)
};

// Covers the kinds of value a field can hold here. Apart from place, which is expected to stay
// empty, the round trip expects values that differ from these defaults, so a field that was
// skipped on loading or saving shows up as a failure.
class TestKitchenSink : public Component {
 public:
  COMPONENT(TestKitchenSink)
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  std::string label;
  glm::vec2 size{0.0f};
  glm::vec3 offset{0.0f};
  glm::vec4 colour{1.0f};
  // The constructor takes w first, so this is the rotation that turns nothing.
  glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  TestGear gear = TestGear::park;
  std::vector<int> gears;
  List<Ref<TestWheel>> wheels;
  TestSettings settings;
  std::vector<TestSettings> presets;
  Ref<SceneObject> target;
  Ref<Transform> place;
  FIELDS(flag, count, speed, label, size, offset, colour, turn, gear, gears, wheels, settings, presets, target, place)
};

// Counts creation steps, to show whether a load brought anything to life.
class TestProbe : public Component {
 public:
  COMPONENT(TestProbe)
  static inline int created = 0;
  void on_create() override { ++created; }
};

// The bad file table relies on TestNope having no such line.
REGISTER_COMPONENT(TestWheel);
REGISTER_COMPONENT(TestBrake);
REGISTER_COMPONENT(TestLinks);
REGISTER_COMPONENT(TestKitchenSink);
REGISTER_COMPONENT(TestProbe);

// BUSGAME_SOURCE_DIR has to be a string literal, since it is joined to the next literal at compile
// time.
const std::string fixtures = BUSGAME_SOURCE_DIR "/tests/engine/fixtures/scene";

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned. An existing file of the same name is overwritten, which is why callers
// choose distinct names.
std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
  std::ofstream(path) << text;
  return path;
}

// Looks at direct children only and returns the first match, or null if there is none; parent
// itself must not be null.
SceneObject* child(SceneObject* parent, std::string_view name) {
  for (SceneObject* c : parent->children())
    if (c->name() == name) return c;
  return nullptr;
}

std::vector<std::string> names_in_scene_order(const World& world) {
  std::vector<std::string> names;
  for (const auto& o : world.objects()) names.push_back(o->name());
  return names;
}

class SceneFile : public ::testing::Test {
 protected:
  SceneFile() {
    world.service<engine::Resources>().set_content_dir(fixtures);
    // The counter is static and outlives a test, so every test has to start it from zero.
    TestProbe::created = 0;
  }
  World world;
};

// What round_trip.json describes, checked on the loaded world and on the world loaded from its save.
void expect_round_trip_content(World& world) {
  // Scene order is part of what a save must keep, so the names are compared as an ordered list.
  EXPECT_EQ(names_in_scene_order(world),
            (std::vector<std::string>{"Bus", "Wheel", "Bus2", "Cab", "Brakes", "Wheels", "Sleeper"}));
  SceneObject* bus = world.find("Bus");
  // A failed ASSERT leaves this helper only; the calling test goes on after it.
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->tag(), "Player");
  EXPECT_EQ(bus->layer(), 3);
  EXPECT_EQ(bus->transform().local_position(), glm::vec3(0, 0.5f, 0));
  // Rotations built from angles carry rounding, so they go through a comparison helper instead of
  // ==.
  EXPECT_TRUE(engine::rotations_equal(bus->transform().local_rotation(), engine::from_euler({0, 90, 0})));
  EXPECT_EQ(bus->transform().local_scale(), glm::vec3(2));

  SceneObject* wheel = child(bus, "Wheel");
  ASSERT_NE(wheel, nullptr);
  const std::vector<TestWheel*> wheels = wheel->get_components<TestWheel>();
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_FLOAT_EQ(wheels[0]->radius, 0.5f);
  EXPECT_FLOAT_EQ(wheels[1]->radius, 0.25f);
  EXPECT_TRUE(wheels[0]->enabled());
  EXPECT_FALSE(wheels[1]->enabled());
  EXPECT_EQ(wheel->transform().local_position(), glm::vec3(1, 0, -0.25f));

  auto* sink = bus->get_component<TestKitchenSink>();
  ASSERT_NE(sink, nullptr);
  EXPECT_TRUE(sink->flag);
  EXPECT_EQ(sink->count, -3);
  EXPECT_FLOAT_EQ(sink->speed, 12.5f);
  EXPECT_EQ(sink->label, "über \"quoted\"");
  EXPECT_EQ(sink->size, glm::vec2(1, 2));
  EXPECT_EQ(sink->offset, glm::vec3(1, 2, 3));
  // An exact comparison: the numbers read must be the same floats as these literals, also after a
  // save and a second load.
  EXPECT_EQ(sink->colour, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_TRUE(engine::rotations_equal(sink->turn, engine::from_euler({10, 20, 30})));
  EXPECT_EQ(sink->gear, TestGear::drive);
  EXPECT_EQ(sink->gears, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(sink->wheels.size(), 2u);
  // Both references lead to the same object, so each must also keep which of its two wheels it
  // means.
  EXPECT_EQ(sink->wheels[0].get(), wheels[0]);
  EXPECT_EQ(sink->wheels[1].get(), wheels[1]);
  EXPECT_FLOAT_EQ(sink->settings.a, 0.1f);
  EXPECT_EQ(sink->settings.b, 4);
  ASSERT_EQ(sink->presets.size(), 2u);
  EXPECT_EQ(sink->presets[0].b, 2);
  EXPECT_FLOAT_EQ(sink->presets[1].a, 0.0f);  // left out: keeps its default
  EXPECT_EQ(sink->presets[1].b, 5);
  EXPECT_FALSE(sink->place);

  // The reference has to reach the object even though it is inactive.
  SceneObject* sleeper = sink->target.get();
  ASSERT_NE(sleeper, nullptr);
  EXPECT_EQ(sleeper->name(), "Sleeper");
  EXPECT_FALSE(sleeper->active_self());
  EXPECT_FALSE(sleeper->live());
  EXPECT_TRUE(engine::rotations_equal(sleeper->transform().local_rotation(), engine::from_euler({30, 0, 0})));

  SceneObject* bus2 = child(bus, "Bus2");
  ASSERT_NE(bus2, nullptr);
  EXPECT_EQ(bus2->transform().local_position(), glm::vec3(5, 0, 0));
  auto* links = bus2->get_component<TestLinks>();
  ASSERT_NE(links, nullptr);
  // The links must end at children of this same Bus2.
  EXPECT_EQ(links->target.get(), child(bus2, "Cab"));
  EXPECT_EQ(links->first_wheel.get(), child(bus2, "Wheels")->get_component<TestWheel>());
}

// The second save is compared with the first, not with the fixture, so the fixture's layout is
// free to differ. The content check on both worlds is still needed: a value dropped by the first
// save would be missing from both texts, and they would match.
TEST_F(SceneFile, SavedSceneLoadsBackToTheSameSceneAndText) {
  engine::load_scene_file(world, fixtures + "/scenes/round_trip.json");
  expect_round_trip_content(world);
  const std::string saved = engine::save_scene(world);

  World reloaded;
  // Each World has its own Resources service, so the new one needs its content folder before it
  // loads anything.
  reloaded.service<engine::Resources>().set_content_dir(fixtures);
  engine::load_scene_file(reloaded, write_file("scene_round_trip.json", saved));
  expect_round_trip_content(reloaded);
  EXPECT_EQ(engine::save_scene(reloaded), saved);
}

TEST_F(SceneFile, ReferencesReachObjectsTransformsComponentsAndIntoTemplates) {
  engine::load_scene_file(world, fixtures + "/scenes/references.json");
  SceneObject* axle = world.find("Axle");
  SceneObject* bus2 = world.find("Bus2");
  ASSERT_NE(axle, nullptr);
  ASSERT_NE(bus2, nullptr);
  // The order in this list decides which wheel counts as the first and which as the second below.
  const std::vector<TestWheel*> axle_wheels = axle->get_components<TestWheel>();

  auto* panel = world.find("Panel")->get_component<TestLinks>();
  EXPECT_EQ(panel->target.get(), axle);
  EXPECT_EQ(panel->place.get(), &axle->transform());
  EXPECT_EQ(panel->first_wheel.get(), axle_wheels[0]);
  EXPECT_EQ(panel->second_wheel.get(), axle_wheels[1]);
  // A reference typed as the base class leads to the same component as second_wheel.
  EXPECT_EQ(panel->any.get(), axle_wheels[1]);
  ASSERT_NE(panel->brake.get(), nullptr);
  // The target lies two levels down inside Bus2, so the reference has to go from the scene into
  // the template's copy.
  EXPECT_EQ(&panel->brake->object(), child(child(bus2, "Cab"), "Brakes"));
  EXPECT_EQ(panel->brake->strength, 7);

  // Ids inside the template are the template's own: its 2 and 3 are not the scene's.
  auto* bus_links = bus2->get_component<TestLinks>();
  EXPECT_EQ(bus_links->target.get(), child(bus2, "Cab"));
  ASSERT_NE(bus_links->first_wheel.get(), nullptr);
  EXPECT_EQ(&bus_links->first_wheel->object(), child(bus2, "Wheels"));
  EXPECT_FLOAT_EQ(bus_links->first_wheel->radius, 0.4f);
}

struct BadFile {
  const char* body;      // follows a first object carrying a TestProbe (lines 1 and 2)
  const char* fragment;  // expected in the message, after the file name
  const char* file;      // the file the error is in, under the fixtures; null for the scene itself
};

// Each raw string starts right after its opening bracket, so the leading spaces count as columns:
// in the first row the second comma is character 27 of its line. The last row fails inside a
// template, so its line and pointer are counted from the start of that file, where the faulty
// object is /objects/0.
const BadFile bad_files[] = {
    {R"(  {"id": 1, "name": "Bus",,}
]})",
     ":3: /: malformed JSON at column 27: syntax error while parsing object key", nullptr},
    {R"(  {"id": 1, "components": [
    {"type": "TestNope"}]}
]})",
     ":4: /objects/1/components/0/type: unknown component type \"TestNope\"", nullptr},
    {R"(  {"id": 1, "components": [{"type": "TestWheel",
    "fields": {"radius": 1,
      "spokes": 3}}]}
]})",
     ":5: /objects/1/components/0/fields/spokes: unknown field \"spokes\" of TestWheel (fields: radius)", nullptr},
    {R"(  {"id": 1, "components": [{"type": "TestWheel",
    "fields": {"radius": "big"}}]}
]})",
     ":4: /objects/1/components/0/fields/radius: expected a number, found \"big\"", nullptr},
    {R"(  {"id": 1, "components": [{"type": "TestKitchenSink", "fields": {"presets": [
    {"a": 1, "b": 2},
    {"a": 1, "b": 1.5}]}}]}
]})",
     ":5: /objects/1/components/0/fields/presets/1/b: expected an integer, found 1.5", nullptr},
    {R"(  {"id": 1, "components": [{"type": "TestKitchenSink",
    "fields": {"gear": "reverse"}}]}
]})",
     ":4: /objects/1/components/0/fields/gear: expected one of park, drive or an integer, found \"reverse\"",
     nullptr},
    {R"(  {"id": 1, "position": [1, 2]}
]})",
     ":3: /objects/1/position: expected an array of 3 numbers, found an array of 2", nullptr},
    {R"(  {"id": 1, "components": [{"type": "TestLinks",
    "fields": {"target": {"ref": 42}}}]}
]})",
     ":4: /objects/1/components/0/fields/target/ref: dangling reference: no object with id 42", nullptr},
    {R"(  {"id": 1, "name": "Bare"},
  {"id": 2, "components": [{"type": "TestLinks",
    "fields": {"first_wheel": {"ref": 1, "component": "TestWheel"}}}]}
]})",
     ":5: /objects/2/components/0/fields/first_wheel/component: object \"Bare\" carries no TestWheel", nullptr},
    {R"(  {"id": 1},
  {"id": 1}
]})",
     ":4: /objects/2/id: duplicate id 1, first used by /objects/1", nullptr},
    {R"(  {"id": 1,
   "parent": 5}
]})",
     ":4: /objects/1/parent: dangling reference: no object with id 5", nullptr},
    {R"(  {"id": 1, "parent": 2},
  {"id": 2, "parent": 1}
]})",
     ":3: /objects/1/parent: parent cycle: 1 -> 2 -> 1", nullptr},
    {R"(  {"id": 1, "name": "Bus",
   "template": "templates/nope.json"}
]})",
     ":4: /objects/1/template: missing template file templates/nope.json", nullptr},
    {R"(  {"id": 1, "template": "templates/broken.json"}
]})",
     ":4: /objects/0/components/0/fields/spokes: unknown field \"spokes\" of TestWheel", "/templates/broken.json"},
};

TEST_F(SceneFile, BadFileThrowsWithFileLineAndPointerAndLoadsNothing) {
  // The probe stands before the fault in every file, so a loader that created objects while still
  // reading would raise the counter or leave an object behind. Its id of 100 stays clear of the
  // ids used in the bodies.
  const std::string probe = "{\"objects\": [\n  {\"id\": 100, \"components\": [{\"type\": \"TestProbe\"}]},\n";
  // This object has to outlive every failed load and be the only one in the world after each.
  SceneObject& existing = world.create_object("Existing");
  for (std::size_t i = 0; i < std::size(bad_files); ++i) {
    const BadFile& bad = bad_files[i];
    SCOPED_TRACE(bad.fragment);
    const std::string path = write_file(fmt::format("scene_bad_file_{}.json", i), probe + bad.body);
    try {
      engine::load_scene_file(world, path);
      ADD_FAILURE() << "loaded without an error";
    } catch (const engine::SceneError& e) {
      // The message begins with the file that holds the fault, which for a bad template is the
      // template and not the scene that uses it.
      EXPECT_THAT(e.what(), StartsWith((bad.file ? fixtures + bad.file : path) + ":"));
      EXPECT_THAT(e.what(), HasSubstr(bad.fragment));
    }
    EXPECT_EQ(world.objects().size(), 1u);
    EXPECT_EQ(world.roots(), std::vector<SceneObject*>{&existing});
    EXPECT_EQ(TestProbe::created, 0);
  }

  // The same start with a good ending loads, and its creation steps have run on return.
  engine::load_scene_file(world, write_file("scene_good_file.json", probe + "  {\"id\": 1}\n]}"));
  // Loading a file adds to the scene: the existing object, the probe and the object with id 1 make
  // three.
  EXPECT_EQ(world.objects().size(), 3u);
  EXPECT_EQ(TestProbe::created, 1);
}

}  // namespace
