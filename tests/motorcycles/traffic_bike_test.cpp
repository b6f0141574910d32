// The traffic motorcycle: what its sensor brakes for, traffic lights, cruising, following, the
// speed cap, its wheel models, the next node at junctions, and going back to the pool.
#include "engine/core/log.h"
#include "engine/math/rotation.h"
#include "engine/math/scalar.h"
#include "fixtures/bike_world.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace {

using bike_test::BikeWorld;
using bike_test::frame;
using engine::Collider;
using engine::SceneObject;
using Controller = UL_MotorCycleController;

// A traffic bike at the origin facing +Z, riding to a node far ahead, with the player behind it.
struct TrafficBike : ::testing::Test {
  BikeWorld t;
  SceneObject& player = t.add_player({0, 0, -10});
  // The first node lies 100 m ahead, so tests of a few seconds stay clear of the change to the
  // next one.
  std::vector<KrNodeManager*> road = t.path({{0, 0, 100}, {0, 0, 200}});
  Controller& bike = t.traffic_bike({0, 0, 0}, 0, road[0]);
  engine::RigidBody& body = *bike.object().get_component<engine::RigidBody>();

  // Measured along the bike's own forward, so it still holds once the bike has turned away from
  // +Z.
  float forward_speed() const { return glm::dot(body.velocity(), bike.transform().forward()); }
  float heading() const { return bike.transform().euler_angles().y; }
};

// ---- the sensor

// The bike reacts to contacts delivered by hand; its own steps stay off.
struct Sensing : TrafficBike {
  enum class Kind { common, player, bike, untagged, traffic, ignored };

  // With its steps off, the bike cannot release an object or move between the contact and the
  // check.
  Sensing() { bike.set_enabled(false); }

  // The collider a contact would report. Traffic is a body under the "AI" root whose collider sits
  // on a child, so the object braked for must be the body's.
  Collider& thing(Kind kind, glm::vec3 at) {
    // Membership of the traffic root is what makes an untagged object count, so the untagged kind
    // is created outside it.
    const bool in_traffic = kind == Kind::traffic || kind == Kind::ignored;
    SceneObject& o = t.world.create_object("Thing", in_traffic ? t.ai_root : nullptr);
    o.transform().set_position(at);
    if (kind == Kind::common) o.set_tag("CommonTrigger");
    if (kind == Kind::player) o.set_tag("Player");
    if (kind == Kind::bike) o.set_tag("AIBike");
    if (kind == Kind::ignored) o.set_tag("IgnoreTrigger");
    if (kind != Kind::traffic) return o.add_component<engine::BoxCollider>();
    o.add_component<engine::RigidBody>().use_gravity = false;
    return t.world.create_object("Bumper", &o).add_component<engine::BoxCollider>();
  }
  // Returns the transform the bike should remember: the body's where the collider belongs to one,
  // otherwise the collider's own. For traffic that is the parent and not the Bumper that was
  // touched.
  static engine::Transform& braked_for(Collider& c) {
    return c.attached_rigidbody() ? c.attached_rigidbody()->transform() : c.transform();
  }
};

struct SensorCase {
  const char* name;
  Sensing::Kind kind;
  glm::vec3 at;
  bool already_braking_for_something;
  // Tells apart keeping the earlier object from taking the new one, which the braking flag alone
  // cannot show.
  enum class Object { none, it, the_earlier_one } object;
  bool braking;
};

class SensorTest : public Sensing, public ::testing::WithParamInterface<SensorCase> {};

// Position and kind both have to fit: 1.5 m is too near, 2.5 m aside is too wide, and behind does
// not count. Positions are relative to the bike because it stands at the origin facing +Z.
TEST_P(SensorTest, BrakesForWhatIsInTheBoxAhead) {
  const SensorCase& c = GetParam();
  SceneObject* earlier = nullptr;
  if (c.already_braking_for_something) {
    earlier = &t.world.create_object("Earlier");
    bike.TriggerObject = &earlier->transform();
    bike.TriggerBraking = true;
  }
  Collider& other = thing(c.kind, c.at);
  bike.on_trigger_enter(other);
  EXPECT_EQ(bike.TriggerBraking, c.braking);
  switch (c.object) {
    case SensorCase::Object::none: EXPECT_FALSE(bike.TriggerObject); break;
    case SensorCase::Object::it: EXPECT_EQ(bike.TriggerObject.get(), &braked_for(other)); break;
    case SensorCase::Object::the_earlier_one: EXPECT_EQ(bike.TriggerObject.get(), &earlier->transform()); break;
  }
}

using Obj = SensorCase::Object;
using K = Sensing::Kind;
// Traffic takes over from an object already braked for, while a tagged object does not.
// IgnoreTrigger sets the braking flag without an object, a state that the traffic step meets again
// as braking for nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SensorTest,
    ::testing::Values(SensorCase{"1_5_m_straight_ahead_is_too_close", K::common, {0, 0, 1.5f}, false, Obj::none, false},
                      SensorCase{"3_m_ahead_1_m_aside_is_braked_for", K::common, {1, 0, 3}, false, Obj::it, true},
                      SensorCase{"3_m_ahead_2_5_m_aside_is_not", K::common, {2.5f, 0, 3}, false, Obj::none, false},
                      SensorCase{"behind_is_ignored", K::common, {0, 0, -3}, false, Obj::none, false},
                      SensorCase{"the_player", K::player, {0, 0, 4}, false, Obj::it, true},
                      SensorCase{"another_bike", K::bike, {-1, 0, 6}, false, Obj::it, true},
                      SensorCase{"untagged_outside_traffic_is_ignored", K::untagged, {0, 0, 4}, false, Obj::none, false},
                      SensorCase{"traffic_is_braked_for_by_its_body", K::traffic, {0, 0, 4}, false, Obj::it, true},
                      SensorCase{"a_tagged_object_replaces_nothing", K::common, {0, 0, 4}, true, Obj::the_earlier_one, true},
                      SensorCase{"traffic_replaces_the_object", K::traffic, {0, 0, 4}, true, Obj::it, true},
                      SensorCase{"ignore_trigger_brakes_for_nothing", K::ignored, {0, 0, 4}, false, Obj::none, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The two effects of leaving are separate: braking ends just for the object being braked for, but
// the light is dropped whichever collider was left.
TEST_F(Sensing, LeavingTheObjectBrakedForReleasesTheBikeAndLeavingAnyTriggerForgetsTheLight) {
  Collider& ahead = thing(Kind::traffic, {0, 0, 4});
  Collider& other = thing(Kind::common, {0, 0, 6});
  KrTrafficLghtCtrl& light = t.light({0, 0, 30});
  bike.on_trigger_enter(ahead);
  // Set by hand, so the light is held without the bike having entered its zone.
  bike.trafficlightctrl = &light;

  bike.on_trigger_exit(other);
  EXPECT_TRUE(bike.TriggerBraking);
  EXPECT_EQ(bike.TriggerObject.get(), &braked_for(ahead));
  EXPECT_FALSE(bike.trafficlightctrl);
  // On the way out the bike also reports itself to the light it forgets.
  EXPECT_EQ(light.LastVeh.get(), &bike.object());

  bike.on_trigger_exit(ahead);
  EXPECT_FALSE(bike.TriggerBraking);
  EXPECT_FALSE(bike.TriggerObject);
}

// All three places hold a controller, so the result shows precedence and not just which one
// exists. The zone's own and the root's both lose to the parent's.
TEST_F(Sensing, ALightIsTakenFromTheZoneItsRootOrItsParentTheParentWinning) {
  SceneObject& junction = t.world.create_object("Junction");
  SceneObject& group = t.world.create_object("Group", &junction);
  SceneObject& zone = t.world.create_object("Zone", &group);
  zone.set_tag("TrafficLight");
  junction.add_component<KrTrafficLghtCtrl>();
  auto& on_parent = group.add_component<KrTrafficLghtCtrl>();
  auto& on_zone = zone.add_component<KrTrafficLghtCtrl>();
  bike.on_trigger_enter(zone.add_component<engine::BoxCollider>());
  EXPECT_EQ(bike.trafficlightctrl.get(), &on_parent);

  SceneObject& single = t.world.create_object("SingleZone");
  single.set_tag("TrafficLight");
  auto& own = single.add_component<KrTrafficLghtCtrl>();
  bike.on_trigger_enter(single.add_component<engine::BoxCollider>());
  // Taking a second zone also replaces the light still held from the first.
  EXPECT_EQ(bike.trafficlightctrl.get(), &own) << "a zone at the root is its own root";
  EXPECT_FALSE(on_zone.LastVeh) << "entering reports nothing";
}

// ---- the traffic step

// One step taken by hand from a known state: rolling at 3 m/s with a drag of 7, wheels on the
// ground, the node straight ahead.
struct Step : TrafficBike {
  Step() {
    // This has to come before the frame, and the node goes back in after it, so the bike does not
    // start to drive while its references are being found.
    bike.TargetNode.reset();  // the first frame sets nothing up but the references
    t.run(frame);
    // Switched off after the references are found, so that traffic_step() runs once per test, when
    // called.
    bike.set_enabled(false);
    bike.TargetNode = &road[0]->transform();
    body.set_velocity({0, 0, 3});
    // A drag that the step itself does not write, so 7 afterwards means that it was left alone, as
    // against 500 for braking and 0.17 for cruising.
    body.drag = 7;
  }

  SceneObject& car(float speed) {
    SceneObject& o = t.world.create_object("Car", t.ai_root);
    // Raised 5 m and without gravity, so it keeps its speed and touches nothing; what matters to
    // the step is its velocity.
    o.transform().set_position({0, 5, 30});
    auto& b = o.add_component<engine::RigidBody>();
    b.use_gravity = false;
    b.set_velocity({0, 0, speed});
    return o;
  }
  KrTrafficLghtCtrl& light(bool red) {
    KrTrafficLghtCtrl& l = t.light({0, 0, 30});
    l.red = red;
    return l;
  }
  // A null object sets the flag alone, the state that an IgnoreTrigger contact leaves behind.
  void brake_for(SceneObject* o) {
    bike.TriggerBraking = true;
    if (o) bike.TriggerObject = &o->transform();
  }
};

struct StepCase {
  const char* name;
  // Changes the prepared bike just before the step; an empty function means plain cruising.
  std::function<void(Step&)> given;
  std::optional<float> speed;  // m/s forward once set; the velocity is left when empty
  float drag;
  bool braking_after;
};

class TrafficStep : public Step, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TrafficStep, CruisesBrakesFollowsOrHolds) {
  const StepCase& c = GetParam();
  // Checked first, because the rows that cruise count on wheels that touch the ground.
  ASSERT_TRUE(bike.FrontWheelCol->is_grounded() && bike.RearWheelCol->is_grounded());
  if (c.given) c.given(*this);
  bike.traffic_step();
  // An empty speed means the step must not write the velocity, so the 3 m/s from the set-up is
  // expected unchanged.
  const glm::vec3 expected = c.speed ? bike.transform().forward() * *c.speed : glm::vec3(0, 0, 3);
  EXPECT_NEAR(glm::distance(body.velocity(), expected), 0, 1e-4f);
  EXPECT_FLOAT_EQ(body.drag, c.drag);
  EXPECT_EQ(bike.TriggerBraking, c.braking_after);
}

// Braking raises the drag to 500 and leaves the velocity to the physics, whereas cruising writes
// the velocity outright: 500 × 0.02 s is 10 m/s. The red light is looked at first, so it holds the
// bike even when the object ahead would be followed. A car at 9 m/s is braked for and one at 20
// m/s is followed at 20 × 0.125 × 0.02, or 0.05 m/s.
INSTANTIATE_TEST_SUITE_P(
    Table, TrafficStep,
    ::testing::Values(
        StepCase{"cruises_at_500_times_the_step", {}, 10, 0.17f, false},
        StepCase{"holds_at_a_red_light", [](Step& s) { s.bike.trafficlightctrl = &s.light(true); }, {}, 500, false},
        StepCase{"rides_through_a_green_light", [](Step& s) { s.bike.trafficlightctrl = &s.light(false); }, 10, 0.17f,
                 false},
        StepCase{"braking_for_nothing_rolls_on", [](Step& s) { s.brake_for(nullptr); }, {}, 7, true},
        StepCase{"brakes_for_a_still_object", [](Step& s) { s.brake_for(&s.t.world.create_object("Box")); }, {}, 500,
                 true},
        StepCase{"brakes_for_a_slow_car", [](Step& s) { s.brake_for(&s.car(9)); }, {}, 500, true},
        StepCase{"follows_a_fast_car_at_an_eighth_of_its_speed_per_second", [](Step& s) { s.brake_for(&s.car(20)); },
                 20 * 0.125f * frame, 7, true},
        StepCase{"an_object_gone_back_to_its_pool_releases_it",
                 [](Step& s) {
                   // An inactive object stands for one returned to its pool. The step drops the
                   // braking and cruises in the same call rather than waiting for the next.
                   SceneObject& gone = s.car(0);
                   gone.set_active(false);
                   s.brake_for(&gone);
                 },
                 10, 0.17f, false},
        StepCase{"a_red_light_holds_it_whatever_it_brakes_for",
                 [](Step& s) {
                   s.brake_for(&s.car(20));
                   s.bike.trafficlightctrl = &s.light(true);
                 },
                 {}, 500, true},
        StepCase{"without_a_node_nothing_happens", [](Step& s) { s.bike.TargetNode.reset(); }, {}, 7, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Step, TheTurnKeepsThePitchAndLevelsTheRoll) {
  // Yaw is 0 and the node lies straight ahead, so any change to the angles comes from how the step
  // rebuilds the rotation.
  bike.transform().set_euler_angles({5, 0, 10});
  bike.traffic_step();
  const glm::vec3 e = bike.transform().euler_angles();
  EXPECT_NEAR(e.x, 5, 1e-3f);
  EXPECT_NEAR(Controller::wrapangle(e.y), 0, 1e-3f);
  EXPECT_NEAR(Controller::wrapangle(e.z), 0, 1e-3f);
}

// Clearing the flag is not enough: if the object were kept, its reuse from the pool elsewhere
// could make it the bike's obstacle again.
TEST_F(Step, ADormantObjectIsForgotten) {
  SceneObject& gone = car(0);
  gone.set_active(false);
  brake_for(&gone);
  bike.traffic_step();
  EXPECT_FALSE(bike.TriggerObject);
}

TEST_F(Step, TheSpeedIsCappedAtTheTopSpeed) {
  body.set_velocity({0, 0, 20});
  bike.speed_cap();
  // currentspeed keeps the speed measured before the cut, about 72 units, while the body is
  // already down to 50 units, roughly 13.8 m/s.
  EXPECT_NEAR(bike.currentspeed, 20 * engine::speed_factor, 1e-3f);
  EXPECT_NEAR(glm::length(body.velocity()), 50 / engine::speed_factor, 1e-4f);

  body.set_velocity({0, 0, 5});
  bike.speed_cap();
  EXPECT_NEAR(bike.currentspeed, 5 * engine::speed_factor, 1e-3f);
  EXPECT_NEAR(glm::length(body.velocity()), 5, 1e-5f);
}

TEST_F(Step, TheWheelModelsFollowTheWheelsOnlyWhileMoving) {
  const glm::vec3 parked = bike.FrontWheelMesh->position();
  // Set by hand to a value too low to count as moving, so neither the models nor the rolling angle
  // may change.
  bike.currentspeed = 0.05f;
  bike.wheel_visuals();
  EXPECT_EQ(bike.FrontWheelMesh->position(), parked);
  EXPECT_EQ(bike.TotalDownWardForce, 0);

  bike.currentspeed = 10;
  bike.wheel_visuals();
  for (auto [wheel, mesh] : {std::pair{bike.FrontWheelCol, bike.FrontWheelMesh}, std::pair{bike.RearWheelCol, bike.RearWheelMesh}}) {
    glm::vec3 at;
    glm::quat turned;
    wheel->get_world_pose(at, turned);
    EXPECT_NEAR(glm::distance(mesh->position(), at), 0, 1e-5f);
    // Both models show the same 1009 degrees, so the shared angle is advanced once per call and
    // not once per wheel.
    EXPECT_TRUE(engine::rotations_equal(mesh->local_rotation(), engine::angle_axis(1009, {1, 0, 0})));
  }
  EXPECT_FLOAT_EQ(bike.TotalDownWardForce, 9 + 1000);
}

// ---- riding

TEST_F(TrafficBike, TurnsTowardsItsNodeAtTheTurnRateWithoutLeaningAndRidesAtTenMetresPerSecond) {
  road[0]->transform().set_position({50, 0, 50});  // 45 degrees to the right
  t.run(frame);
  // The turn is a fixed rate of 10 rad/s: one 0.02 s step gives 0.2 rad, about 11.5 degrees, of
  // the 45 needed.
  EXPECT_NEAR(heading(), 10 * frame * engine::rad2deg, 0.05f);
  t.run(3);
  EXPECT_NEAR(heading(), 45, 1.5f);
  // 500 × 0.02 s is 10 m/s, which speed_factor turns into the controller's units.
  EXPECT_NEAR(bike.currentspeed, 500 * frame * engine::speed_factor, 0.05f);
  EXPECT_LT(std::abs(Controller::wrapangle(bike.transform().euler_angles().z)), 1);
  EXPECT_TRUE(bike.FrontWheelCol->is_grounded() && bike.RearWheelCol->is_grounded());
}

struct AtTheLight : TrafficBike {
  // A red light whose zone is 25 m ahead: the sensor reaches it about 17 m before.
  KrTrafficLghtCtrl& light = t.light({0, 0, 25});

  void wait_at_red() {
    // Long enough to ride up to the zone at 10 m/s and come to a stop.
    t.run(4);
    // A fatal assertion leaves this helper but not the test that called it, so that test runs on
    // with its own checks.
    ASSERT_EQ(bike.trafficlightctrl.get(), &light);
    ASSERT_TRUE(light.red);
  }
};

TEST_F(AtTheLight, ARedLightHoldsTheBikeAndGreenReleasesIt) {
  wait_at_red();
  EXPECT_LT(glm::length(body.velocity()), 0.05f);
  // The light stands at 25 m, so the bike must have stopped short of it.
  EXPECT_LT(bike.transform().position().z, 20);
  light.simulate = true;  // its phase begins: green
  t.run(1);
  EXPECT_NEAR(forward_speed(), 10, 0.3f);
}

// The light is still red when the bike moves off: once forgotten, nothing in the step refers to it
// until a zone is entered again.
TEST_F(AtTheLight, LeavingAnyTriggerAtARedLightForgetsItAndTheBikeMovesOff) {
  wait_at_red();
  SceneObject& passing = t.world.create_object("Passing");
  bike.on_trigger_exit(passing.add_component<engine::BoxCollider>());
  EXPECT_EQ(light.LastVeh.get(), &bike.object());
  // One step is enough, since cruising writes the full speed at once instead of building it up.
  t.run(frame);
  EXPECT_NEAR(bike.currentspeed, 500 * frame * engine::speed_factor, 0.05f);
}

// ---- going back to the pool

struct RecycleCase {
  const char* name;
  // The distance at which the bike gives itself back, and how far behind it the player stands,
  // both in metres.
  float distanceapartplayer, player_behind;
  bool live;
};

class Recycling : public ::testing::TestWithParam<RecycleCase> {};

// A distance of 0 marks a bike that was not prepared, and since any player is farther away than
// that, it goes at its first step.
TEST_P(Recycling, SwitchesOffBeyondItsDistanceFromThePlayer) {
  const RecycleCase& c = GetParam();
  BikeWorld t;
  t.add_player({0, 0, -c.player_behind});
  Controller& bike = t.traffic_bike({0, 0, 0}, 0, t.path({{0, 0, 100}})[0], c.distanceapartplayer);
  t.run(frame);
  EXPECT_EQ(bike.object().live(), c.live);
  // Checks the bike's own switch as well, so that it is the bike that was turned off and not a
  // parent.
  EXPECT_EQ(bike.object().active_self(), c.live);
}

INSTANTIATE_TEST_SUITE_P(Table, Recycling,
                         ::testing::Values(RecycleCase{"unprepared_at_its_first_step", 0, 10, false},
                                           RecycleCase{"within_its_distance", 500, 100, true},
                                           RecycleCase{"beyond_its_distance", 50, 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Recycling, AtTheEndOfTheRoadTheBikeSwitchesItselfOff) {
  BikeWorld t;
  t.add_player({0, 0, 0});
  std::vector<KrNodeManager*> road = t.path({{0, 0, 10}, {0, 0, 20}});
  Controller& bike = t.traffic_bike({0, 0, 0}, 0, road[0]);
  float reached = 0;
  t.run(5, [&] {
    // Keeps the position up to the last sample, which shows where the bike was when it switched
    // off.
    reached = bike.transform().position().z;
    return !bike.object().live();
  });
  EXPECT_FALSE(bike.object().live());
  // Reaching a node means coming within 5 m of it, so the bike should get to about 15 m; the extra
  // half metre allows for the step length.
  EXPECT_GT(reached, 20 - 5 - 0.5f) << "within DistanceApart of the last node";
}

// ---- the next node

TEST(NextNode, AJunctionAfterAPlainNodeIsDrawnAtRandomAndTheNextJunctionTakesItsFirstBranch) {
  BikeWorld t;
  t.add_player({0, 0, 0});
  const auto node = [&](const char* name) -> KrNodeManager& {
    // New objects sit at the origin, as does the bike, so each target counts as reached as soon as
    // target_update() looks at it.
    return t.world.create_object(name).add_component<KrNodeManager>();  // all at the bike: reached
  };
  KrNodeManager &plain = node("Plain"), &junction = node("Junction"), &a = node("A"), &b = node("B"),
                &c = node("C"), &x = node("X"), &y = node("Y");
  plain.NextNode = &junction;
  junction.ConnectedNode = {&a, &b, &c};
  a.ConnectedNode = {&x, &y};
  // Disabled and without a target, so the target changes just when the test calls target_update().
  Controller& bike = t.traffic_bike({0, 0, 0}, 0, nullptr, 500, [](Controller& b) { b.set_enabled(false); });

  // This flag decides how a junction is left: while it is false the first branch is taken, and
  // passing a plain node sets it.
  EXPECT_FALSE(bike.optimizerandom);
  bike.TargetNode = &junction.transform();
  bike.target_update();
  EXPECT_EQ(bike.TargetNode.get(), &a.transform()) << "before any plain node the first branch";

  std::set<const engine::Transform*> drawn;
  // Forty rounds make a missed branch very unlikely: with even odds among three, the chance is
  // below one in a million.
  for (int i = 0; i < 40; ++i) {
    bike.TargetNode = &plain.transform();
    bike.target_update();
    ASSERT_EQ(bike.TargetNode.get(), &junction.transform());
    ASSERT_TRUE(bike.optimizerandom);
    bike.target_update();
    // The draw uses the flag up, so a junction that follows directly takes its first branch again.
    EXPECT_FALSE(bike.optimizerandom);
    drawn.insert(bike.TargetNode.get());
  }
  EXPECT_EQ(drawn, (std::set<const engine::Transform*>{&a.transform(), &b.transform(), &c.transform()}));

  // The flag is still false from the last draw, which is what sends the bike to x and not to a
  // random branch.
  bike.TargetNode = &a.transform();
  bike.target_update();
  EXPECT_EQ(bike.TargetNode.get(), &x.transform()) << "a junction straight after a junction";
}

// ---- failures

TEST_F(TrafficBike, ANodeWithoutANodeManagerFailsEachLateTickAndStaysTheTarget) {
  SceneObject& bare = t.world.create_object("Bare");
  // Within reach of the bike, so the late tick goes on to ask the node for its successor, which is
  // where it fails.
  bare.transform().set_position({0, 0, 3});
  bike.TargetNode = &bare.transform();
  engine::LogCapture log;
  t.run(3 * frame);
  EXPECT_EQ(log.count_containing("null reference"), 3);
  // The failure comes before the target is changed, so the bike keeps trying the same node on each
  // later tick.
  EXPECT_EQ(bike.TargetNode.get(), &bare.transform());
}

TEST(TrafficFailures, WithoutAPlayerTheBikeTurnsButNeverDrives) {
  BikeWorld t;
  // Far to the right, 90 degrees off, so five steps of turning do not reach the node's direction
  // and the rate can be read off.
  KrNodeManager* aside = t.path({{50, 0, 0}})[0];
  Controller& bike = t.traffic_bike({0, 0, 0}, 0, aside);
  engine::LogCapture log;
  t.run(5 * frame);
  EXPECT_EQ(log.count_containing("null reference"), 6) << "the first frame's set-up and every step";
  // Steps fail after the turn and before the drive, so five of them still turn the bike 5 × 0.2
  // rad, about 57 degrees.
  EXPECT_NEAR(bike.transform().euler_angles().y, 5 * 10 * frame * engine::rad2deg, 0.5f);
  EXPECT_LT(glm::length(bike.object().get_component<engine::RigidBody>()->velocity()), 0.2f);
}

}  // namespace
