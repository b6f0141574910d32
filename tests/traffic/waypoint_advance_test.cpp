// The node advance rule: junctions draw a random branch once after a plain node, then take the
// first branch; the end of the road sends the follower back to its pool.
#include "engine/core/world.h"
#include "traffic/waypoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Ref;
using engine::World;

// A bare component to act as the car. ping does nothing; it is listed in METHODS so that
// invoke_repeating can find it by name, which gives the end-of-road tests a pending call to look
// for.
class Follower : public engine::Component {
 public:
  COMPONENT(Follower)
  void ping() {}
  METHODS(ping)
};

struct Network : ::testing::Test {
  World world;

  KrNodeManager& node(const std::string& name) {
    return world.create_object(name).add_component<KrNodeManager>();
  }
  // A junction whose NextNode is set too, to show it is ignored.
  KrNodeManager& junction(const std::string& name, int branches, std::vector<KrNodeManager*>& out) {
    KrNodeManager& j = node(name);
    // The tests compare addresses with the branches only, so a step that preferred NextNode at a
    // junction would land on this extra node and fail them.
    j.NextNode = node(name + " next (ignored)");
    for (int i = 0; i < branches; ++i) {
      // out and ConnectedNode grow in step, so index i means the same branch in both. That holds
      // only if the caller passes an empty vector.
      out.push_back(&node(name + " branch " + std::to_string(i)));
      j.ConnectedNode.push_back(out.back());
    }
    return j;
  }
};

// One row of the rule. An expected_branch of 0 or more is an index into the branches; has_next is
// read only when branches is 0.
struct StepCase {
  const char* name;
  int branches;       // 0: a plain node
  bool has_next;      // plain node: NextNode set
  bool optimizerandom;
  int expected_branch;  // -1: drawn at random; -2: NextNode; -3: end of road
  bool flag_after;
};

class NodeStep : public Network, public ::testing::WithParamInterface<StepCase> {};

TEST_P(NodeStep, PicksTheNextTargetAndUpdatesTheRandomFlag) {
  const StepCase& c = GetParam();
  std::vector<KrNodeManager*> branches;
  KrNodeManager& reached = c.branches ? junction("J", c.branches, branches) : node("N");
  if (!c.branches && c.has_next) reached.NextNode = node("next");
  // A copy, taken before the step, because node_after may advance the world's generator. The copy
  // can then repeat the same draw.
  engine::Random expected_draws = world.random();

  bool flag = c.optimizerandom;
  const auto next = node_after(reached, flag, world.random());

  // Checked ahead of the early return below, so the end-of-road row covers the flag as well.
  EXPECT_EQ(flag, c.flag_after);
  if (c.expected_branch == -3) {
    EXPECT_FALSE(next.has_value());
    return;
  }
  ASSERT_TRUE(next.has_value());
  // For -1 the copied generator draws again. The result is used as an index, so range must leave
  // out its upper bound: three branches give 0, 1 or 2.
  if (c.expected_branch == -2) EXPECT_EQ(next->get(), reached.NextNode.get());
  else if (c.expected_branch == -1)
    EXPECT_EQ(next->get(), branches[static_cast<std::size_t>(expected_draws.range(0, c.branches))]);
  else EXPECT_EQ(next->get(), branches[static_cast<std::size_t>(c.expected_branch)]);
}

// Plain nodes leave the flag true whatever it was, and junctions leave it false. With one branch
// the draw can only give 0, so that row names the branch outright.
INSTANTIATE_TEST_SUITE_P(
    Rule, NodeStep,
    ::testing::Values(StepCase{"plain_node_rearms_the_draw", 0, true, false, -2, true},
                      StepCase{"plain_node_keeps_the_draw_armed", 0, true, true, -2, true},
                      StepCase{"end_of_road", 0, false, false, -3, true},
                      StepCase{"junction_without_draw_takes_the_first_branch", 3, false, false, 0, false},
                      StepCase{"junction_draws_a_branch_and_disarms", 3, false, true, -1, false},
                      StepCase{"single_branch_junction", 1, false, true, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Network, TwoJunctionsInARowDrawOnlyAtTheFirstAndAPlainNodeRearms) {
  // plain -> J1 -> one of four junctions -> its first branch "plain" -> J3
  std::vector<KrNodeManager*> b1, b3;
  KrNodeManager& j1 = junction("J1", 4, b1);
  KrNodeManager& plain = node("plain");
  KrNodeManager& j3 = junction("J3", 4, b3);
  // Turns each branch of J1 into a junction of its own, with "plain" first and a separate "other"
  // second. A draw at this second junction would sooner or later pick "other" and fail the check
  // below.
  for (KrNodeManager* b : b1) b->ConnectedNode = {Ref<KrNodeManager>(plain), Ref<KrNodeManager>(node("other"))};
  plain.NextNode = j3;

  // Over many seeds J1 lands on every branch; the junction after it always takes its first.
  std::vector<int> hits(4, 0);
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    // Seeding each round makes the 40 draws repeatable, so the hit counts come out the same on
    // every run.
    world.random().seed(seed);
    bool flag = true;  // the car's construction default, as after a plain node
    const auto after_j1 = node_after(j1, flag, world.random());
    ASSERT_TRUE(after_j1);
    for (std::size_t i = 0; i < 4; ++i) hits[i] += after_j1->get() == b1[i];
    // The first star opens the optional, the second the Ref. The same flag runs through all three
    // steps: J1 clears it, so this step must not draw.
    const auto after_second = node_after(**after_j1, flag, world.random());
    ASSERT_TRUE(after_second);
    EXPECT_EQ(after_second->get(), &plain) << "a junction reached straight from a junction takes its first branch";
    const auto after_plain = node_after(plain, flag, world.random());
    EXPECT_TRUE(flag) << "a plain node re-arms the draw";
    EXPECT_EQ(after_plain->get(), &j3);
  }
  // An even draw would give about 10 hits a branch; the test asks for at least one.
  for (int h : hits) EXPECT_GT(h, 0);
}

struct EndCase {
  bool cancel_calls;
};

class EndOfRoad : public Network, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndOfRoad, DeactivatesTheFollowerAndCancelsItsCallsWhenAsked) {
  engine::SceneObject& car = world.create_object("car");
  Follower& follower = car.add_component<Follower>();
  // No frame runs in this test, so the call stays pending and is_invoking tells only whether the
  // step cancelled it.
  follower.invoke_repeating("ping", 1.0f, 1.0f);
  Ref<KrNodeManager> target(node("last"));
  // Starts disarmed, so the true expected below must come from the step: the end of the road
  // re-arms the draw as a plain node does.
  bool flag = false;

  EXPECT_FALSE(advance_target_node(follower, target, flag, GetParam().cancel_calls));

  EXPECT_FALSE(car.active_self());
  EXPECT_TRUE(flag);
  EXPECT_EQ(follower.is_invoking("ping"), !GetParam().cancel_calls);
  EXPECT_TRUE(target) << "the target stays where the road ended";
}

INSTANTIATE_TEST_SUITE_P(Rule, EndOfRoad, ::testing::Values(EndCase{true}, EndCase{false}));

TEST_F(Network, AdvancingMovesTheTargetAndKeepsTheFollowerLive) {
  engine::SceneObject& car = world.create_object("car");
  Follower& follower = car.add_component<Follower>();
  KrNodeManager& first = node("first");
  first.NextNode = node("second");
  Ref<KrNodeManager> target(first);
  bool flag = false;

  EXPECT_TRUE(advance_target_node(follower, target, flag, true));

  EXPECT_EQ(target.get(), first.NextNode.get());
  EXPECT_TRUE(car.active_self());
}

// A lost target must throw and not return false, since false means the road has ended and the
// follower was put away.
TEST_F(Network, AnEmptyTargetIsANullReference) {
  Follower& follower = world.create_object("car").add_component<Follower>();
  Ref<KrNodeManager> target;
  bool flag = true;
  EXPECT_THROW(advance_target_node(follower, target, flag, true), engine::NullReference);
}

}  // namespace
