// Lifecycle, frame order and live/dormant semantics of objects and components.
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::SceneObject;
using engine::World;

// Shared by all recorders, so that the order of calls across different components can be compared
// as one list.
std::vector<std::string> journal;

// Writes "<label>.<callback>" for every call it gets.
class Recorder : public Component {
 public:
  COMPONENT(Recorder)
  std::string label = "R";
  // Read through execution_order(), where lower values run earlier.
  int order = 0;
  // Starts at a value no frame can have, so a fixed step that never ran cannot pass for one that
  // did.
  float seen_frame_time = -1;
  int execution_order() const override { return order; }
  void note(const char* what) { journal.push_back(label + "." + what); }
  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  void on_start() override { note("start"); }
  void fixed_tick() override {
    seen_frame_time = engine::frame_time();
    note("fixed");
  }
  void tick() override { note("tick"); }
  void late_tick() override { note("late"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
};

// The label and order are set after add_component returns. On a live object outside a batch,
// creation and enabling have run by then and are journalled under the default "R"; a test that
// wants its own label in them needs a batch or a dormant object.
Recorder& add_recorder(SceneObject& o, std::string label, int order = 0) {
  auto& r = o.add_component<Recorder>();
  r.label = std::move(label);
  r.order = order;
  return r;
}

class Lifecycle : public ::testing::Test {
 protected:
  // The journal is global, so entries from an earlier test would otherwise still be in it.
  void SetUp() override { journal.clear(); }
  World world;
};

TEST_F(Lifecycle, FrameRunsStartsFixedStepsTicksAndLateTicksInExecutionOrder) {
  // The batch holds back creation until end_batch(), by which time both labels and orders are set.
  world.begin_batch();
  SceneObject& a = world.create_object("a");
  SceneObject& b = world.create_object("b");
  add_recorder(a, "A", 5);
  add_recorder(b, "B", -1);  // runs first despite coming later in the scene
  world.end_batch();
  // Creation follows scene order, not execution order: A comes first although B has the lower
  // order.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.create", "A.enable", "B.create", "B.enable"}));

  journal.clear();
  // With a fixed step of 0.02 s, a frame of 0.05 s holds two steps. All recorders finish one step
  // before the next begins.
  world.run_frame(0.05f);  // two fixed steps, 0.01 s carried over
  EXPECT_EQ(journal, (std::vector<std::string>{"B.start", "A.start", "B.fixed", "A.fixed", "B.fixed",
                                               "A.fixed", "B.tick", "A.tick", "B.late", "A.late"}));
  journal.clear();
  world.run_frame(0.01f);  // the carried 0.01 s completes one more step
  EXPECT_EQ(journal, (std::vector<std::string>{"B.fixed", "A.fixed", "B.tick", "A.tick", "B.late", "A.late"}));
}

TEST_F(Lifecycle, FrameTimeIsTheFixedStepInsideFixedSteps) {
  auto& r = add_recorder(world.create_object(), "R");
  world.run_frame(0.1f);
  // While a fixed step runs, frame_time() gives the step length; once the frame is over, the world
  // reports the real 0.1 s again.
  EXPECT_FLOAT_EQ(r.seen_frame_time, 0.02f);
  EXPECT_FLOAT_EQ(world.time().frame_time(), 0.1f);
}

TEST_F(Lifecycle, SceneOrderBreaksTiesAndAddedComponentsJoinAtTheEnd) {
  SceneObject& first = world.create_object();
  SceneObject& second = world.create_object();
  // Added in the reverse of scene order. With equal execution orders, the place of the object
  // decides, not which component was added first.
  add_recorder(second, "S");
  add_recorder(first, "F");
  // Gets the starts out of the way. Frames of zero length complete no fixed step, so the next one
  // journals only ticks and late ticks.
  world.run_frame(0.0f);
  journal.clear();
  world.run_frame(0.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"F.tick", "S.tick", "F.late", "S.late"}));
}

TEST_F(Lifecycle, DormantObjectsAndTheirChildrenGetNoCalls) {
  SceneObject& parent = world.create_object("parent");
  SceneObject& child = world.create_object("child", &parent);
  add_recorder(child, "C");
  world.run_frame(0.02f);
  journal.clear();

  // The child keeps its own active flag but is no longer live. Its disable call comes at once, not
  // in the next frame.
  parent.set_active(false);
  EXPECT_FALSE(child.live());
  EXPECT_TRUE(child.active_self());
  EXPECT_EQ(journal, (std::vector<std::string>{"C.disable"}));
  journal.clear();
  world.run_frame(0.02f);
  EXPECT_TRUE(journal.empty());

  parent.set_active(false);  // the state it already has: nothing
  parent.set_active(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"C.enable"}));
  journal.clear();
  world.run_frame(0.02f);  // no second start
  EXPECT_EQ(journal, (std::vector<std::string>{"C.fixed", "C.tick", "C.late"}));
}

TEST_F(Lifecycle, CreationWaitsUntilTheObjectIsFirstLive) {
  SceneObject& o = world.create_object();
  // Must come before the recorder is added, since adding to a live object creates the component
  // straight away.
  o.set_active(false);
  auto& r = add_recorder(o, "R");
  EXPECT_FALSE(r.created());
  EXPECT_TRUE(journal.empty());
  o.set_active(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"R.create", "R.enable"}));
}

TEST_F(Lifecycle, DisabledComponentKeepsItsObjectButGetsNoFrameCalls) {
  SceneObject& o = world.create_object();
  auto& r = add_recorder(o, "R");
  // Creation and enabling have already happened inside add_recorder. Starting waits for a frame,
  // so a component disabled before its first one is not started until it is enabled again.
  r.set_enabled(false);
  world.run_frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"R.create", "R.enable", "R.disable"}));
  EXPECT_FALSE(r.started());
  journal.clear();
  r.set_enabled(true);
  world.run_frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"R.enable", "R.start", "R.fixed", "R.tick", "R.late"}));
}

TEST_F(Lifecycle, ReparentingUnderADormantParentTakesTheObjectDormant) {
  SceneObject& dormant = world.create_object();
  dormant.set_active(false);
  SceneObject& o = world.create_object();
  add_recorder(o, "R");
  journal.clear();
  // Changing the parent re-evaluates liveness within the call, so the disable is journalled
  // without a frame.
  o.set_parent(&dormant);
  EXPECT_FALSE(o.live());
  EXPECT_EQ(journal, (std::vector<std::string>{"R.disable"}));
}

TEST_F(Lifecycle, DestroyedObjectsReadEmptyAtOnceAndGoAtTheEndOfTheFrame) {
  SceneObject& parent = world.create_object("parent");
  SceneObject& child = world.create_object("child", &parent);
  auto& r = add_recorder(child, "C");
  engine::Ref<SceneObject> parent_ref(parent);
  engine::Ref<Recorder> recorder_ref(r);
  world.run_frame(0.02f);
  journal.clear();

  // Destroying the parent takes the child along. References empty and lookups miss at once, and
  // disable is called now, but the destroy call waits for the end of the frame.
  world.destroy(parent);
  EXPECT_FALSE(parent_ref);
  EXPECT_FALSE(recorder_ref);
  EXPECT_EQ(parent_ref, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"C.disable"}));
  EXPECT_EQ(world.find("child"), nullptr);
  world.destroy(parent);  // twice is harmless
  // The objects are gone after this frame, so the plain references parent, child and r must not be
  // used below; only the Refs may still be asked.
  world.run_frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"C.disable", "C.destroy"}));
  EXPECT_TRUE(world.objects().empty());
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
  SceneObject& o = world.create_object();
  auto& r = add_recorder(o, "R");
  engine::Ref<Recorder> ref(r);
  // The component can no longer be found right away, but it leaves the component list only with
  // the next frame, which is why that check comes after one.
  world.destroy(r);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.get_component<Recorder>(), nullptr);
  world.run_frame(0.02f);
  EXPECT_TRUE(o.components().empty());
  EXPECT_TRUE(o.alive());
}

TEST_F(Lifecycle, DestroyAfterADelayUsesGameTime) {
  SceneObject& o = world.create_object();
  engine::Ref<SceneObject> ref(o);
  world.destroy_after(o, 0.5f);
  world.destroy_after(o, 5.0f);  // does not postpone the first request
  // 24 frames of 0.02 s make 0.48 s, just short of the delay. The two frames after the check reach
  // 0.52 s, leaving room for rounding at exactly 0.5.
  for (int i = 0; i < 24; ++i) world.run_frame(0.02f);
  EXPECT_TRUE(ref);
  world.run_frame(0.02f);
  world.run_frame(0.02f);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, LookupsSeeLiveObjectsInSceneOrder) {
  SceneObject& a = world.create_object("car");
  SceneObject& b = world.create_object("car");
  a.set_tag("AIVehicle");
  b.set_tag("AIVehicle");
  add_recorder(a, "A");
  add_recorder(b, "B");
  EXPECT_EQ(world.find_with_tag("AIVehicle"), &a);
  EXPECT_EQ(world.find_with_tag("aivehicle"), nullptr);  // tags compare exactly
  EXPECT_EQ(world.create_object().tag(), "Untagged");
  // With the first car dormant, lookups by tag, name and component all move on to the second.
  a.set_active(false);
  EXPECT_EQ(world.find_with_tag("AIVehicle"), &b);
  EXPECT_EQ(world.find("car"), &b);
  EXPECT_EQ(world.find_component<Recorder>()->label, "B");
  // Passing true includes dormant objects, so the first in scene order is found again.
  EXPECT_EQ(world.find_component<Recorder>(true)->label, "A");
  EXPECT_EQ(world.find_components<Recorder>(true).size(), 2u);
}

}  // namespace
