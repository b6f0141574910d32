// Delayed calls, routines and the null-reference rule.
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Component;
using engine::Ref;
using engine::Routine;
using engine::SceneObject;
using engine::World;

// Stamps the game time of each call or routine segment, so tests can check both how many ran and
// when.
class Clock : public Component {
 public:
  COMPONENT(Clock)
  std::vector<double> blinks;
  std::vector<double> routine_steps;
  std::vector<float> arguments;
  void blink() { blinks.push_back(engine::game_time()); }
  // Each co_await ends a segment. An undisturbed run leaves three stamps, about one second apart.
  Routine countdown() {
    routine_steps.push_back(engine::game_time());
    co_await engine::wait_seconds(1.0);
    routine_steps.push_back(engine::game_time());
    co_await engine::wait_seconds(1.0);
    routine_steps.push_back(engine::game_time());
  }
  // Records its argument first and -1 after the wait, so the list shows both what was passed and
  // whether the routine finished.
  Routine with_argument(float seconds) {
    arguments.push_back(seconds);
    co_await engine::wait_seconds(seconds);
    arguments.push_back(-1);
  }
  // Lists the methods that can be reached by name, as in invoke_repeating("blink").
  METHODS(blink, countdown, with_argument)
};

// Dereferences an empty reference halfway through each call.
class HalfDone : public Component {
 public:
  COMPONENT(HalfDone)
  Ref<SceneObject> missing;
  // Counts the calls that got as far as the fault; the second counter would rise only if a call
  // went on past it.
  int before = 0;
  int after = 0;
  void tick() override {
    ++before;
    missing->set_active(false);
    ++after;
  }
  void press() {
    ++before;
    missing->set_active(true);
    ++after;
  }
  Routine failing() {
    co_await engine::wait_seconds(0.1);
    ++before;
    missing->set_active(true);
    ++after;
  }
  METHODS(press, failing)
};

// Adds 0.5 before truncating, so that a quotient just under a whole number does not lose a frame:
// 1.0 / 0.05f comes out slightly below 20.
void run(World& world, double seconds, float dt = 0.02f) {
  const int frames = static_cast<int>(seconds / dt + 0.5);
  for (int i = 0; i < frames; ++i) world.run_frame(dt);
}

TEST(Scheduling, RepeatingCallFiresAtOnceThenOnItsOwnGrid) {
  World world;
  auto& clock = world.create_object().add_component<Clock>();
  // With no delay the first call comes in the first frame, at 0.05 s. The later ones stay on
  // multiples of 0.3 and are not shifted to 0.35.
  clock.invoke_repeating("blink", 0.0f, 0.3f);
  run(world, 1.0, 0.05f);
  ASSERT_EQ(clock.blinks.size(), 4u);
  const double expected[] = {0.05, 0.3, 0.6, 0.9};  // the first frame ends at 0.05 s
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(clock.blinks[i], expected[i], 1e-6);
}

TEST(Scheduling, DelayedCallsGoOnWhileDormantOrDisabledUntilCancelled) {
  World world;
  SceneObject& o = world.create_object();
  auto& clock = o.add_component<Clock>();
  clock.invoke_repeating("blink", 0.1f, 0.1f);
  clock.set_enabled(false);
  o.set_active(false);
  // Calls fall due at 0.1, 0.2, 0.3, 0.4 and 0.5 s, although the component is disabled and its
  // object dormant.
  run(world, 0.5);
  EXPECT_EQ(clock.blinks.size(), 5u);
  clock.cancel_invokes();
  EXPECT_FALSE(clock.is_invoking("blink"));
  run(world, 0.5);
  EXPECT_EQ(clock.blinks.size(), 5u);
}

TEST(Scheduling, RoutinesRunTheirFirstSegmentAtOnceAndResumeAfterTheirWaits) {
  World world;
  auto& clock = world.create_object().add_component<Clock>();
  clock.start_routine(clock.countdown(), "countdown");
  // No frame has run yet: the first stamp was made inside start_routine.
  ASSERT_EQ(clock.routine_steps.size(), 1u);
  run(world, 3.0);
  ASSERT_EQ(clock.routine_steps.size(), 3u);
  // A wait can only end on a frame, so it may overrun by up to one frame of 0.02 s. Two waits in a
  // row may overrun by two, hence the wider tolerance below.
  EXPECT_NEAR(clock.routine_steps[1], 1.0, 0.021);
  EXPECT_NEAR(clock.routine_steps[2], 2.0, 0.041);
  EXPECT_EQ(world.scheduler().routine_count(), 0u);
}

TEST(Scheduling, RoutinesByNameTakeTheirArgument) {
  World world;
  auto& clock = world.create_object().add_component<Clock>();
  clock.start_routine("with_argument", 0.5f);
  // 0.4 s is short of the 0.5 s wait; the next run takes the total to 0.6 s.
  run(world, 0.4);
  EXPECT_EQ(clock.arguments, (std::vector<float>{0.5f}));
  run(world, 0.2);
  EXPECT_EQ(clock.arguments, (std::vector<float>{0.5f, -1.0f}));
}

TEST(Scheduling, RoutinesEndWhenTheObjectGoesDormantButNotWhenDisabled) {
  World world;
  SceneObject& o = world.create_object();
  auto& clock = o.add_component<Clock>();
  clock.start_routine(clock.countdown(), "countdown");
  // Disabling does not stop the routine: its second segment still runs at about 1 s.
  clock.set_enabled(false);
  run(world, 1.1);
  EXPECT_EQ(clock.routine_steps.size(), 2u);
  // Going dormant ends the routine on the spot, even though no frame passes before the object is
  // live again.
  o.set_active(false);
  o.set_active(true);  // not resumed on re-live
  run(world, 2.0);
  EXPECT_EQ(clock.routine_steps.size(), 2u);
}

TEST(Scheduling, StoppingARoutineByNameLeavesTheOthers) {
  World world;
  auto& clock = world.create_object().add_component<Clock>();
  clock.start_routine(clock.countdown(), "countdown");
  clock.start_routine("with_argument", 0.5f);
  // The countdown has already made its first stamp and makes no more; the other routine still
  // records both of its entries.
  clock.stop_routine("countdown");
  run(world, 2.5);
  EXPECT_EQ(clock.routine_steps.size(), 1u);
  EXPECT_EQ(clock.arguments.size(), 2u);
}

TEST(NullReference, EndsTheCallAtTheFaultLogsAndTheNextCallStartsAfresh) {
  World world;
  engine::LogCapture captured;
  auto& half = world.create_object().add_component<HalfDone>();
  world.run_frame(0.02f);
  world.run_frame(0.02f);
  // The fault ends only the current tick. The component stays enabled, so the next frame calls it
  // again and logs a second time.
  EXPECT_EQ(half.before, 2);
  EXPECT_EQ(half.after, 0);
  EXPECT_EQ(captured.count_containing("null reference: SceneObject in HalfDone.tick"), 2);
}

TEST(NullReference, IsolatesButtonCallsAndRoutineSegments) {
  World world;
  engine::LogCapture captured;
  SceneObject& o = world.create_object();
  auto& half = o.add_component<HalfDone>();
  half.set_enabled(false);  // no ticks: only the calls below
  // A call cut short by a null reference reports false to its caller instead of throwing.
  EXPECT_FALSE(half.call_method("press"));
  EXPECT_EQ(captured.count_containing("null reference: SceneObject in HalfDone.press"), 1);
  half.start_routine("failing");
  // The fault lies after the wait, so it strikes when the scheduler resumes the routine and not in
  // start_routine.
  run(world, 0.5);
  EXPECT_EQ(captured.count_containing("null reference: SceneObject in HalfDone.failing"), 1);
  // One from press and one from failing. The routine that faulted is also removed, as the count
  // below shows.
  EXPECT_EQ(half.before, 2);
  EXPECT_EQ(half.after, 0);
  EXPECT_EQ(world.scheduler().routine_count(), 0u);
}

TEST(NullReference, CheckedListAccessFailsTheSameWay) {
  engine::List<int> list{1, 2};
  EXPECT_EQ(list[1], 2);
  // Index 2 is one past the end of a list of two.
  EXPECT_THROW((void)list[2], engine::IndexOutOfRange);
  Ref<SceneObject> empty;
  // No engine call stands between the fault and the test here, so the exception itself arrives
  // instead of a log line.
  EXPECT_THROW(empty->name(), engine::NullReference);
}

}  // namespace
