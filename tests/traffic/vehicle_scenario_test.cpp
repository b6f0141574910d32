// Traffic cars driving on a flat ground through the whole frame loop with the parallel steering
// pass: path following and speeds, traffic lights, following, overtaking, reversing, leaving far
// from the player, and both orders of the pass and the cars.
#include "engine/core/log.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_file.h"
#include "fixtures/traffic_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

using engine::SceneObject;
using traffic_test::speed_units;
using traffic_test::TrafficWorld;

using Side = KrNodeSystem::OverTakeMethod;

// Distance of p from the polyline through the nodes, in the ground plane.
float off_path(glm::vec3 p, const std::vector<KrNodeManager*>& nodes, glm::vec3 start) {
  float best = std::numeric_limits<float>::max();
  glm::vec3 a = start;
  for (KrNodeManager* n : nodes) {
    const glm::vec3 b = n->transform().position();
    const glm::vec3 ab = b - a;
    // The clamp keeps the nearest point on the segment, so a point before or past it is measured
    // to its end. With a at the origin, b at z = 30 and p at (2, 5, 15), s is 450 / 900 = 0.5 and
    // the distance is 2. Neighbouring points must differ, or the division is by zero.
    const float s = std::clamp(glm::dot(glm::vec3(p.x - a.x, 0, p.z - a.z), ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    const glm::vec3 q = a + ab * s;
    best = std::min(best, glm::length(glm::vec2(p.x - q.x, p.z - q.z)));
    // The next segment starts where this one ends, so the path has no gaps.
    a = b;
  }
  return best;
}

struct BendCase {
  const char* name;
  float turn;  // +1 right, -1 left
};

class Driving : public ::testing::TestWithParam<BendCase> {};

// 150 m north, a quarter circle of 15 m, 150 m east or west; nodes every 15 m.
TEST_P(Driving, FollowsThePathAtCruiseOnStraightsAndSlowsOnlyInRightBends) {
  const float turn = GetParam().turn;
  TrafficWorld t;
  auto nodes = t.straight_then_right_bend(150, 15, 150);
  for (KrNodeManager* n : nodes) {
    glm::vec3 p = n->transform().position();
    // A turn of -1 mirrors the road in x and makes the right bend a left one. This comes before
    // the pass and the car are created, so both start with the final road.
    n->transform().set_position({p.x * turn, p.y, p.z});
  }
  t.pass();
  KrVehicleAI& car = t.car({0, 0.05f, 0}, 0, nodes[0]);
  auto& body = *car.object().get_component<engine::RigidBody>();

  float worst_off_path = 0, slowest_straight = 1e9f, fastest_straight = 0, lowest_topspeed = 1e9f;
  float slowest_bend = 1e9f, fastest_bend = 0;
  glm::vec3 last_seen;
  t.run(40, [&] {
    // The car leaves traffic at the end of the road, so nothing is recorded after that and
    // last_seen keeps its last place while live.
    if (!car.object().live()) return true;
    const glm::vec3 p = car.transform().position();
    last_seen = p;
    worst_off_path = std::max(worst_off_path, off_path(p, nodes, {0, 0, 0}));
    lowest_topspeed = std::min(lowest_topspeed, car.topspeed);
    // This stretch leaves out the start from rest and the last 10 m before the bend at 150 m, so
    // only steady cruising is measured.
    if (p.z > 60 && p.z < 140) {
      slowest_straight = std::min(slowest_straight, speed_units(body));
      fastest_straight = std::max(fastest_straight, speed_units(body));
    }
    // The absolute value lets the same window serve the mirrored road, where x is negative.
    if (p.z > 152 && std::abs(p.x) < 12) {  // inside the bend
      slowest_bend = std::min(slowest_bend, speed_units(body));
      fastest_bend = std::max(fastest_bend, speed_units(body));
    }
    return false;
  });

  EXPECT_FALSE(car.object().live()) << "it reaches the end of the road";
  // The last node counts as reached within 10 m; the extra metre covers what the car drives
  // between frames.
  EXPECT_LT(glm::distance(last_seen, nodes.back()->transform().position()), 11.0f);
  EXPECT_LT(worst_off_path, 3.5f) << "it cuts bends a little, aiming at nodes 10 m or more ahead";
  EXPECT_GT(slowest_straight, 45);
  EXPECT_LT(fastest_straight, 50.5f);
  if (turn > 0) {
    // The lowest target seen must be exactly 30. The measured speeds get a wider band, since the
    // body needs time to follow the target.
    EXPECT_EQ(lowest_topspeed, 30);
    EXPECT_GT(slowest_bend, 24);
    EXPECT_LT(fastest_bend, 38);
  } else {
    EXPECT_EQ(lowest_topspeed, 50) << "a left bend never lowers the target speed";
  }
}

INSTANTIATE_TEST_SUITE_P(Bends, Driving, ::testing::Values(BendCase{"right", 1}, BendCase{"left", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A straight road north with nodes every 30 m.
std::vector<KrNodeManager*> straight_road(TrafficWorld& t, float length, Side side = Side::None, float spacing = 30) {
  std::vector<glm::vec3> points;
  // The first node is one spacing out, not at the start. The small margin keeps the last node when
  // the sum lands just above length; 300 m at 30 m gives ten nodes.
  for (float z = spacing; z <= length + 1e-3f; z += spacing) points.push_back({0, 0, z});
  return t.path(points, side);
}

TEST(Lights, ACarStopsAtARedLightAndGoesOnGreen) {
  TrafficWorld t;
  auto nodes = straight_road(t, 300);
  KrTrafficLghtCtrl& light = t.light({0, 0, 80});  // its zone spans 76 to 84 m
  light.slowdowntime = 28;
  t.pass();
  KrVehicleAI& car = t.car({0, 0.05f, 0}, 0, nodes[0]);
  auto& body = *car.object().get_component<engine::RigidBody>();

  t.run(10);
  const float stopped_at = car.transform().position().z;
  EXPECT_LT(speed_units(body), 0.5f);
  EXPECT_GT(stopped_at, 60);
  // The limit works out at 73.75 m for the car's position.
  EXPECT_LT(stopped_at, 76 - 2.25f) << "it stops before the zone: its sensor reaches into it";
  EXPECT_EQ(car.trafficlightctrl.get(), &light);
  EXPECT_EQ(light.LastVeh.get(), &car.object());
  EXPECT_TRUE(car.returnmotor);

  t.run(5);
  // The second run tells a car that is held from one that is still creeping forward.
  EXPECT_NEAR(car.transform().position().z, stopped_at, 0.05f) << "held while red";

  light.simulate = true;  // its group gets the phase: green
  t.run(6);
  // 110 m is well past the end of the zone at 84 m, so the car must have driven right through it.
  EXPECT_GT(car.transform().position().z, 110);
  EXPECT_GT(speed_units(body), 40);
  EXPECT_FALSE(car.trafficlightctrl) << "leaving the zone forgot the light";
}

TEST(Following, ACarFollowsASlowerCarAtHalfItsSpeedAndLetsGoPast15M) {
  TrafficWorld t;
  auto nodes = straight_road(t, 1200);
  t.pass();
  // This car starts at 40 m, already past the first node at 30 m, so its first target is the
  // second one at 60 m.
  KrVehicleAI& lead = t.car({0, 0.05f, 40}, 0, nodes[1], {.topspeed = 30});
  KrVehicleAI& car = t.car({0, 0.05f, 0}, 0, nodes[0]);
  auto& lead_body = *lead.object().get_component<engine::RigidBody>();
  auto& body = *car.object().get_component<engine::RigidBody>();

  int episodes = 0, frames_following = 0;
  bool was_following = false;
  float closest = 1e9f;
  t.run(60, [&] {
    const bool following = car.CopySpeed;
    // Only the frame where following begins counts as an episode. The target speed is compared
    // with the lead's speed here, at the moment it is taken.
    if (following && !was_following) {
      ++episodes;
      EXPECT_EQ(car.TriggerObject.get(), &lead.object());
      EXPECT_NEAR(car.topspeed, speed_units(lead_body) * 0.5f, 1.0f) << "half the speed ahead";
    }
    // The count runs on over all episodes, so the checks fall on the 10th, 20th, 30th following
    // frame and so on. With the lead at 30, half is 15.
    if (following && ++frames_following % 10 == 0) {
      EXPECT_NEAR(speed_units(body), car.topspeed, 1.5f);
      EXPECT_NEAR(car.topspeed, 15, 1.0f);
    }
    if (!following && was_following) {
      // This is the first frame after letting go, so it reads the distance that ended the episode.
      EXPECT_GT(car.TriggerDistance, 15) << "let go only beyond 15 m";
    }
    was_following = following;
    closest = std::min(closest, glm::distance(car.transform().position(), lead.transform().position()));
    return false;
  });
  // At half the lead's speed the gap grows until the car lets go; it then speeds up, closes in and
  // follows again.
  EXPECT_GE(episodes, 2) << "let go, it catches up and follows again";
  // At least 20 following frames mean that the speed checks on every tenth one ran twice or more.
  EXPECT_GE(frames_following, 20);
  // Sensed as it enters the sensor 12 m ahead, released beyond 15 m: it keeps about that gap.
  EXPECT_GT(closest, 12) << "it never runs into the car ahead";
  EXPECT_TRUE(car.object().live() && lead.object().live());
}

struct OvertakeScenario {
  const char* name;
  Side side;
  bool lead_ignores_overtakes;
  bool overtakes;
};

class Overtaking : public ::testing::TestWithParam<OvertakeScenario> {};

// A slower car 40 m ahead on a long straight, overtaking allowed on the right or not at all.
TEST_P(Overtaking, OvertakesWhereTheNodesAllowAndReturnsToItsLane) {
  const OvertakeScenario& c = GetParam();
  TrafficWorld t;
  // Nodes are 50 m apart, so both cars, at 0 and 40 m, head for the same first node.
  auto nodes = straight_road(t, 1500, c.side, 50);
  t.pass();
  KrVehicleAI& lead = t.car({0, 0.05f, 40}, 0, nodes[0], {.topspeed = 30},
                            [&](KrVehicleAI& ai) { ai.IgnoreOverTake = c.lead_ignores_overtakes; });
  KrVehicleAI& car = t.car({0, 0.05f, 0}, 0, nodes[0]);

  bool avoided = false;
  float widest = 0, closest = 1e9f;
  float passed_at = -1;  // game time when it was 15 m ahead
  float lane_offset_after = -1;
  t.run(40, [&] {
    const glm::vec3 p = car.transform().position(), q = lead.transform().position();
    // Latched, because the flag is cleared again once the other car has been passed.
    avoided |= car.EnableAvoid;
    // x is not made absolute, so only a swing to the right raises this value.
    widest = std::max(widest, p.x);
    closest = std::min(closest, glm::distance(p, q));
    const float now = static_cast<float>(t.world.time().now());
    // -1 stands for "not yet", so only the first frame more than 15 m ahead is noted.
    if (passed_at < 0 && p.z > q.z + 15) passed_at = now;
    // Sampled once, on the first frame more than 8 seconds after passing: passed at 12 s, the
    // offset is taken just after 20 s. This gives the car time to steer back.
    if (passed_at > 0 && now > passed_at + 8 && lane_offset_after < 0) lane_offset_after = std::abs(p.x);
    return false;
  });

  EXPECT_TRUE(car.object().live());
  EXPECT_GT(closest, 3) << "no contact";
  if (!c.overtakes) {
    EXPECT_FALSE(avoided);
    EXPECT_LT(passed_at, 0) << "it stays behind";
    EXPECT_LT(widest, 0.5f);
    return;
  }
  EXPECT_TRUE(avoided);
  EXPECT_GT(widest, 3) << "it swings out to the right";
  ASSERT_GT(passed_at, 0) << "it gets past";
  EXPECT_LT(lane_offset_after, 0.5f) << "and back into its lane";
  EXPECT_FALSE(car.alignwithroad || car.EnableAvoid);
  // The target speed lowered while following must be back at the cruise value.
  EXPECT_EQ(car.topspeed, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, Overtaking,
    ::testing::Values(OvertakeScenario{"overtaking_on_the_right", Side::Right, false, true},
                      OvertakeScenario{"no_overtaking_on_this_path", Side::None, false, false},
                      OvertakeScenario{"traffic_that_is_not_to_be_overtaken", Side::Right, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reversing, BlockedCloseAheadTheCarBacksOffOnceAfterTwoSecondsThenWaits) {
  // Created before the world so that the count at the end covers the whole run.
  engine::LogCapture log;
  TrafficWorld t;
  auto nodes = straight_road(t, 300);
  t.pass();
  SceneObject& obstacle = t.obstacle({0, 0, 6.5f});  // 3.25 m in front of the bumper
  KrVehicleAI& car = t.car({0, 0.05f, 0}, 0, nodes[0], {}, [](KrVehicleAI& ai) { ai.UseReverse = true; });
  auto& body = *car.object().get_component<engine::RigidBody>();

  // The short first run lets the sensor find the obstacle, and the starting place is read only
  // then.
  t.run(0.5f);
  ASSERT_EQ(car.TriggerObject.get(), &obstacle);
  const float start = car.transform().position().z;
  float reverse_began = -1, reverse_ended = -1, rearmost = start;
  t.run(7.5f, [&] {
    const float now = static_cast<float>(t.world.time().now());
    // Only the first change each way is noted, and -1 means it has not happened. The end needs a
    // beginning first, or the frames before reversing would count as an end.
    if (car.Reverse && reverse_began < 0) reverse_began = now;
    if (!car.Reverse && reverse_began > 0 && reverse_ended < 0) reverse_ended = now;
    rearmost = std::min(rearmost, car.transform().position().z);
    return false;
  });

  // The times are read from the world's clock, which also covers the first half second. Reversing
  // ends near 2.4 s, which leaves more than five seconds of the run to show the car waiting.
  EXPECT_NEAR(reverse_began, 2.0f, 0.05f);
  EXPECT_NEAR(reverse_ended - reverse_began, 0.4f, 0.05f);
  EXPECT_LT(rearmost, start - 0.2f) << "it backs off";
  EXPECT_LT(speed_units(body), 0.5f) << "and then waits, braking";
  EXPECT_TRUE(car.Hasreversed && car.returnmotor);
  // Exactly one message containing "stop", although the car stays blocked for the rest of the run.
  EXPECT_EQ(log.count_containing("stop"), 1);
}

struct RegulationCase {
  const char* name;
  bool with_player;
  // From 350 m the car has 50 m to drive before it passes the limit of 400.
  float player_behind;  // metres behind the start
  bool leaves;
};

class Regulation : public ::testing::TestWithParam<RegulationCase> {};

TEST_P(Regulation, ACarFartherThanItsSpawnDistanceFromThePlayerLeavesTraffic) {
  const RegulationCase& c = GetParam();
  TrafficWorld t;
  auto nodes = straight_road(t, 600);
  if (c.with_player) t.add_player({0, 0, -c.player_behind});
  t.pass();
  KrVehicleAI& car = t.car({0, 0.05f, 0}, 0, nodes[0]);
  // The first call would come after 100 seconds, beyond the 15 of the run, so if it is no longer
  // scheduled it was cancelled and not used up.
  car.invoke_repeating("InvokeRemovePlayer", 100, 100);

  float last_distance = 0;
  t.run(15, [&] {
    if (!car.object().live()) return true;
    // Read only while the car is live, so it ends as the distance seen just before leaving.
    last_distance = car.playerdist;
    return false;
  });

  EXPECT_EQ(car.object().live(), !c.leaves);
  EXPECT_EQ(car.is_invoking("InvokeRemovePlayer"), !c.leaves);
  if (c.leaves) {
    EXPECT_GT(last_distance, 399);
    // The band around 400 fails a car that leaves too early as well as one that leaves too late.
    EXPECT_LT(last_distance, 401) << "it leaves as soon as it is farther than 400 m";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Regulation,
                         ::testing::Values(RegulationCase{"driving_away_from_the_player", true, 350, true},
                                           RegulationCase{"near_the_player", true, 0, false},
                                           RegulationCase{"without_a_player", false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OrderCase {
  const char* name;
  KrVehicleAI::TargetUpdateMethod method;
  bool pass_first;
};

class FrameOrder : public ::testing::TestWithParam<OrderCase> {};

// Whether the pass runs before or after the cars' own frame work, a car follows its path to the end.
TEST_P(FrameOrder, TheCarDrivesItsPathWhicheverRunsFirst) {
  const OrderCase& c = GetParam();
  TrafficWorld t;
  auto nodes = t.straight_then_right_bend(120, 15, 60);
  // The order of creation is what changes here: the pass is made either before the car or after
  // it, and each order is tried with both update methods.
  if (c.pass_first) t.pass();
  KrVehicleAI& car = t.car({0, 0.05f, 0}, 0, nodes[0], {}, [&](KrVehicleAI& ai) { ai.GetTargetUpdateMethod = c.method; });
  if (!c.pass_first) t.pass();

  float worst_off_path = 0, lowest_topspeed = 1e9f, fastest = 0;
  glm::vec3 last_seen{0.0f};
  t.run(30, [&] {
    if (!car.object().live()) return true;
    last_seen = car.transform().position();
    worst_off_path = std::max(worst_off_path, off_path(last_seen, nodes, {0, 0, 0}));
    lowest_topspeed = std::min(lowest_topspeed, car.topspeed);
    fastest = std::max(fastest, car.currentspeed);
    return false;
  });
  EXPECT_FALSE(car.object().live());
  EXPECT_LT(glm::distance(last_seen, nodes.back()->transform().position()), 11.0f) << "it got to the end";
  EXPECT_LT(worst_off_path, 3.5f);
  // The target must drop to exactly 30 in the bend in every order, which shows that the pass's
  // result reaches the car whichever runs first.
  EXPECT_EQ(lowest_topspeed, 30);
  EXPECT_GT(fastest, 45);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FrameOrder,
    ::testing::Values(OrderCase{"late_tick_after_the_pass", KrVehicleAI::TargetUpdateMethod::ByLateUpdate, true},
                      OrderCase{"late_tick_pass_created_last", KrVehicleAI::TargetUpdateMethod::ByLateUpdate, false},
                      OrderCase{"tick_after_the_pass", KrVehicleAI::TargetUpdateMethod::ByUpdateOnly, true},
                      OrderCase{"tick_before_the_pass", KrVehicleAI::TargetUpdateMethod::ByUpdateOnly, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The generated traffic test scene's cars, built by the content tool's car kinds.
TEST(TemplateCars, CarryWhatTrafficNeedsAndReachTheirCruiseSpeed) {
  // Capturing starts before the scene is loaded, so an error during loading fails the last check
  // too.
  engine::LogCapture log;
  engine::World world;
  world.service<engine::Resources>().set_content_dir(BUSGAME_SOURCE_DIR "/content");
  engine::load_scene_file(world, BUSGAME_SOURCE_DIR "/content/scenes/traffic_test.json");
  const std::vector<KrVehicleAI*> cars = world.find_components<KrVehicleAI>();
  // Stops here when there are too few cars; with an empty list the loops below would check
  // nothing.
  ASSERT_GE(cars.size(), 3u);

  // Sets keep one copy of equal values, so their sizes count the different kinds and not the cars.
  std::set<float> masses, cruise_speeds;
  for (KrVehicleAI* car : cars) {
    SceneObject& root = car->object();
    EXPECT_EQ(root.tag(), "AIVehicle");
    EXPECT_EQ(root.root().name(), "AI");
    ASSERT_NE(root.get_component<engine::RigidBody>(), nullptr);
    masses.insert(root.get_component<engine::RigidBody>()->mass);
    cruise_speeds.insert(car->topspeed);
    auto* solid = root.get_component<engine::BoxCollider>();
    ASSERT_TRUE(solid && !solid->is_trigger) << "the solid body sits on the root";
    int sensors = 0;
    for (SceneObject* child : root.children())
      if (auto* box = child->get_component<engine::BoxCollider>(); box && box->is_trigger) {
        ++sensors;
        // Taken along the child's own z axis, the box must lie between 4 and 12; a centre of 8
        // with a size of 8 just fits.
        EXPECT_GE(box->center.z - box->size.z / 2, 4.0f);
        EXPECT_LE(box->center.z + box->size.z / 2, 12.0f);
      }
    EXPECT_EQ(sensors, 1);
    EXPECT_EQ(car->frontwheel.size() + car->rearwheel.size(), 4u);
    // Each wheel needs its model: wheel alignment stops at a missing front one and leaves the
    // later wheels' models behind.
    EXPECT_EQ(car->frontwheelmeshes.size(), car->frontwheel.size());
    EXPECT_EQ(car->rearwheelmeshes.size(), car->rearwheel.size());
    EXPECT_TRUE(car->TargetNode);
  }
  EXPECT_EQ(masses.size(), 3u) << "three kinds";
  EXPECT_EQ(cruise_speeds.size(), 3u);

  // With the lights kept green, each car gets to its cruise speed.
  for (KrTrafficLghtCtrl* light : world.find_components<KrTrafficLghtCtrl>()) {
    // A disabled controller no longer changes its phase, so the red flag cleared next stays
    // cleared.
    light->set_enabled(false);
    light->red = false;
  }
  // The best speed of each car is kept, because it may slow down or leave the road before the run
  // ends.
  std::vector<float> fastest(cars.size(), 0.0f);
  for (int frame = 0; frame < 30 * 50; ++frame) {
    world.run_frame(traffic_test::frame);
    for (std::size_t i = 0; i < cars.size(); ++i)
      if (cars[i]->object().live()) fastest[i] = std::max(fastest[i], cars[i]->currentspeed);
  }
  for (std::size_t i = 0; i < cars.size(); ++i) {
    // The comparison uses backuptopspeed, since topspeed is lowered in bends and behind other
    // cars. For a cruise speed of 50 the best must lie between 47.5 and 51.
    EXPECT_GT(fastest[i], cars[i]->backuptopspeed * 0.95f) << cars[i]->object().name() << " " << i;
    EXPECT_LT(fastest[i], cars[i]->backuptopspeed + 1.0f) << cars[i]->object().name() << " " << i;
  }
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

}  // namespace
