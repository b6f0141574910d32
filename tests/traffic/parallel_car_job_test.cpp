// The car job's element operation, case by case, and the pass that fills, runs and writes it back.
#include "engine/math/constants.h"
#include "fixtures/traffic_world.h"
#include "traffic/parallel_steering.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include <cmath>

namespace {

using traffic_test::TrafficWorld;

// One row of the table, filled by position: the inputs come first, then the results expected after
// execute. The relative vector is an input of its own and need not equal target minus position;
// the second row pairs a target 10 m to the left with a relative vector of length 2.
struct ElementCase {
  const char* name;
  glm::vec3 position, target, player, trigger, relative, velocity;
  // In the unit of currentspeed, not of the velocity, so the cap on the velocity is this value
  // divided by engine::speed_factor.
  float topspeed;
  // Expected.
  float checkfirstdist, playerdist, triggerdist, newsteer;
  // The relative vector comes back with length 1, or as zero if it was zero. The velocity changes
  // only when its speed is above the cap.
  glm::vec3 relative_after, velocity_after;
};

class CarJobElement : public ::testing::TestWithParam<ElementCase> {};

// Fills one slot of the arrays by hand, as the pass does for a car, and runs the operation on it
// directly. The position is handed to execute as an argument, while the other inputs are read from
// the arrays at the same index.
TEST_P(CarJobElement, WritesDistancesSteeringAndTheCappedVelocity) {
  const ElementCase& c = GetParam();
  AIBehaviour job(3);
  const std::size_t i = 1;  // a middle element: the others must stay untouched
  job.targetnodepos[i] = c.target;
  job.playerpos[i] = c.player;
  job.triggerpos[i] = c.trigger;
  job.relativevec[i] = c.relative;
  job.velocity[i] = c.velocity;
  // The speed is a separate input beside the velocity, so the two have to agree.
  job.magnitude[i] = glm::length(c.velocity);
  job.topspeed[i] = c.topspeed;
  // A distance cannot be negative, so -7 surviving in the neighbours shows that execute wrote to
  // no other slot of this array.
  for (std::size_t other : {0u, 2u}) job.checkfirstdist[other] = -7;

  job.execute(i, c.position);

  EXPECT_NEAR(job.checkfirstdist[i], c.checkfirstdist, 1e-4f);
  EXPECT_NEAR(job.playerdist[i], c.playerdist, 1e-4f);
  EXPECT_NEAR(job.triggerdist[i], c.triggerdist, 1e-4f);
  EXPECT_NEAR(job.newsteer[i], c.newsteer, 1e-4f);
  // The reported speed is the one before the cap: a car entering at 20 m/s still reads 20 *
  // speed_factor, although its velocity leaves at 13.84 m/s.
  EXPECT_NEAR(job.currentspeed[i], glm::length(c.velocity) * engine::speed_factor, 1e-3f);
  // A NaN fails this comparison too, so the rows with a zero vector also prove that normalising
  // did not divide by zero.
  EXPECT_LT(glm::distance(job.relativevec[i], c.relative_after), 1e-5f) << c.name;
  EXPECT_LT(glm::distance(job.velocity[i], c.velocity_after), 1e-4f) << c.name;
  for (std::size_t other : {0u, 2u}) EXPECT_EQ(job.checkfirstdist[other], -7);
}

const glm::vec3 zero{0.0f}, none{1, 1, 1};
constexpr float cap50 = 50 / engine::speed_factor;  // 13.84 m/s

// First row traced: from (3, 0, 4) to (6, 0, 8) is 5 m, the player stands on the car (0), and the
// relative vector (3, 0, 4) of length 5 becomes (0.6, 0, 0.8), whose x times 50 gives the steering
// of 30. In the rows 40 m out, a trigger taken as real would read about 39.03 m instead of 0. The
// diagonal row enters at 20 m/s and leaves at about (8.30, 0, 11.07).
INSTANTIATE_TEST_SUITE_P(
    Table, CarJobElement,
    ::testing::Values(
        ElementCase{"target_ahead_on_the_right", {3, 0, 4}, {6, 0, 8}, {3, 0, 4}, none, {3, 0, 4}, {0, 0, 5}, 50,
                    5, 0, 0, 30, {0.6f, 0, 0.8f}, {0, 0, 5}},
        ElementCase{"target_on_the_left", {0, 0, 0}, {-10, 0, 0}, {0, 0, 30}, none, {-2, 0, 0}, zero, 50,
                    10, 30, 0, -50, {-1, 0, 0}, zero},
        // No target node: the pass fills the zero vector, so the distance is to the world origin.
        ElementCase{"no_target_measures_from_the_origin", {0, 0, 12}, zero, zero, none, {0, 0, 1}, zero, 50,
                    12, 12, 0, 0, {0, 0, 1}, zero},
        ElementCase{"trigger_object_elsewhere", {0, 0, 0}, zero, zero, {0, 0, 9}, {0, 0, 1}, zero, 50,
                    0, 0, 9, 0, {0, 0, 1}, zero},
        // (1, 1, 1) stands for "no trigger object", even for an object standing there.
        ElementCase{"trigger_at_one_one_one_reads_as_none", {40, 0, 0}, zero, zero, none, {0, 0, 1}, zero, 50,
                    40, 40, 0, 0, {0, 0, 1}, zero},
        ElementCase{"trigger_within_equality_of_one_one_one", {40, 0, 0}, zero, zero, {1, 1, 1.000001f}, {0, 0, 1},
                    zero, 50, 40, 40, 0, 0, {0, 0, 1}, zero},
        ElementCase{"zero_relative_vector_stays_zero", {0, 0, 0}, zero, zero, none, zero, zero, 50,
                    0, 0, 0, 0, zero, zero},
        ElementCase{"above_top_speed_is_capped_keeping_direction", {0, 0, 0}, zero, zero, none, {0, 0, 1},
                    {0, 0, 20}, 50, 0, 0, 0, 0, {0, 0, 1}, {0, 0, cap50}},
        ElementCase{"diagonal_speed_capped", {0, 0, 0}, zero, zero, none, {0, 0, 1}, {12, 0, 16}, 50,
                    0, 0, 0, 0, {0, 0, 1}, glm::vec3(0.6f, 0, 0.8f) * cap50},
        ElementCase{"at_top_speed_keeps_its_velocity", {0, 0, 0}, zero, zero, none, {0, 0, 1}, {0, 0, cap50}, 50,
                    0, 0, 0, 0, {0, 0, 1}, {0, 0, cap50}},
        // A zero velocity above a negative cap stays zero instead of turning into NaN.
        ElementCase{"zero_velocity_over_a_negative_cap", {0, 0, 0}, zero, zero, none, {0, 0, 1}, zero, -1,
                    0, 0, 0, 0, {0, 0, 1}, zero}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarJob, ArraysStartClearedAndSized) {
  AIBehaviour job(4);
  for (const auto* v : {&job.targetnodepos, &job.velocity, &job.relativevec, &job.playerpos, &job.triggerpos}) {
    // Checked before the loop, which would pass without testing anything on an empty array.
    ASSERT_EQ(v->size(), 4u);
    for (glm::vec3 e : *v) EXPECT_EQ(e, glm::vec3(0.0f));
  }
  for (const auto* v : {&job.checkfirstdist, &job.magnitude, &job.currentspeed, &job.topspeed, &job.newsteer,
                        &job.turnspeed, &job.playerdist, &job.triggerdist}) {
    ASSERT_EQ(v->size(), 4u);
    for (float e : *v) EXPECT_EQ(e, 0.0f);
  }
}

// The pass on real cars: what it reads from each car and body, and what it writes back.
struct Pass : ::testing::Test {
  // Must stay declared before nodes, whose initialiser calls it.
  TrafficWorld t{false};
  std::vector<KrNodeManager*> nodes = t.path({{0, 0, 30}, {0, 0, 60}});
};

TEST_F(Pass, WritesBackDistancesSpeedAndCapsTheBodyUnlessTheTriggerStayHolds) {
  t.add_player({0, 0, -100});
  // Both AIs are disabled, yet the pass still collects them, as the list size asserted below
  // shows.
  KrVehicleAI& capped = t.car({0, 0, 0}, 0, nodes[0], {}, [](KrVehicleAI& ai) { ai.set_enabled(false); });
  KrVehicleAI& held = t.car({20, 0, 0}, 0, nodes[0], {}, [](KrVehicleAI& ai) {
    ai.set_enabled(false);
    // This flag exempts the body from the cap only; the distance to the target is still written
    // for this car.
    ai.returntriggerstay = true;
  });
  engine::SceneObject& ahead = t.world.create_object("Ahead");
  ahead.transform().set_position({0, 0, 8});
  // Only this car gets a trigger object, so the other one must report a trigger distance of 0.
  capped.TriggerObject = &ahead;
  Kr_AI_Multi_thread& pass = t.pass();
  for (KrVehicleAI* car : {&capped, &held}) {
    car->object().get_component<engine::RigidBody>()->use_gravity = false;
    car->Tar = {0, 0, 30};
    car->relativevec = {0, 0, 30};
  }
  t.world.run_frame(traffic_test::frame);  // the pass collects the cars
  ASSERT_EQ(pass.vehicleslist.size(), 2u);
  // Set after the frame and right before the direct tick, so no physics step comes between and the
  // pass reads exactly 30 m/s, well above the cap of 13.84.
  for (KrVehicleAI* car : {&capped, &held}) car->object().get_component<engine::RigidBody>()->set_velocity({0, 0, 30});

  pass.tick();

  // Expected distances are taken from the transforms as they are now, not from the spawn points,
  // so any movement during the frame does not matter.
  EXPECT_NEAR(capped.checkfirstdist, glm::distance(capped.transform().position(), {0, 0, 30}), 1e-3f);
  EXPECT_NEAR(held.checkfirstdist, glm::distance(held.transform().position(), {0, 0, 30}), 1e-3f);
  EXPECT_NEAR(capped.playerdist, glm::distance(capped.transform().position(), {0, 0, -100}), 1e-3f);
  EXPECT_NEAR(capped.TriggerDistance, glm::distance(capped.transform().position(), {0, 0, 8}), 1e-3f);
  EXPECT_EQ(held.TriggerDistance, 0.0f);
  EXPECT_EQ(capped.relativevec, glm::vec3(0, 0, 1));
  // Still the speed from before the cap, while the body itself has already been slowed.
  EXPECT_NEAR(capped.currentspeed, 30 * engine::speed_factor, 1e-3f);
  EXPECT_NEAR(glm::length(capped.object().get_component<engine::RigidBody>()->velocity()), 50 / engine::speed_factor, 1e-3f);
  EXPECT_NEAR(glm::length(held.object().get_component<engine::RigidBody>()->velocity()), 30, 1e-3f);
}

// The list of cars is gathered once: an inactive car that exists by then is covered, and one
// created after the first frame is not.
TEST_F(Pass, CoversTheDormantCarsPresentAtTheFirstFrameOnly) {
  KrVehicleAI& parked = t.car({0, 0, 7}, 0, nodes[0], {}, [](KrVehicleAI& ai) { ai.object().set_active(false); });
  Kr_AI_Multi_thread& pass = t.pass();
  t.world.run_frame(traffic_test::frame);
  KrVehicleAI& late = t.car({0, 0, 5}, 0, nodes[0], {}, [](KrVehicleAI& ai) { ai.set_enabled(false); });
  t.world.run_frame(traffic_test::frame);

  // Stops the test here if the list is empty, since the next line indexes it.
  ASSERT_EQ(pass.vehicleslist.size(), 1u);
  EXPECT_EQ(pass.vehicleslist[0].get(), &parked.object());
  // The dormant car never steered, so its Tar is the zero vector: measured from the origin.
  EXPECT_NEAR(parked.checkfirstdist, 7, 1e-4f);
  // The late car stands 5 m from the origin, so being covered would have changed this from its
  // initial 0.
  EXPECT_EQ(late.checkfirstdist, 0.0f);
}

}  // namespace
