// Traffic lights: the colour cycle of one light, the group that hands its phase and reported
// vehicles to its lights, and the control point that moves the phase from group to group.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "traffic/traffic_lights.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::World;

// Plain pointers to the lamp objects, kept apart from the light's own references so that a lamp
// can still be examined after the light has lost its reference to it.
struct Lamps {
  SceneObject* red;
  SceneObject* yellow;
  SceneObject* green;
};

// Builds a light with its three lamps as children. `lamps` is optional and is filled for callers
// that check the lamps themselves.
KrTrafficLghtCtrl& make_light(World& world, const std::string& name, SceneObject* parent, Lamps* lamps = nullptr) {
  SceneObject& zone = world.create_object(name, parent);
  auto& light = zone.add_component<KrTrafficLghtCtrl>();
  light.RedLight = world.create_object("Red", &zone);
  light.YellowLight = world.create_object("Yellow", &zone);
  light.Greenlight = world.create_object("Green", &zone);
  // The lamps start dark, so one found lit was switched on by the light.
  for (auto* lamp : {&light.RedLight, &light.YellowLight, &light.Greenlight}) (*lamp)->set_active(false);
  if (lamps) *lamps = {light.RedLight.get(), light.YellowLight.get(), light.Greenlight.get()};
  return light;
}

// ---- one light, driven by hand

struct CycleCase {
  const char* name;
  bool simulate;
  float slowdowntime;
  bool use_lights;
  int fixed_steps;
  bool red, yellow, green;
};

class LightCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(LightCycle, ColourAndLampsAfterSomeSteps) {
  const CycleCase& c = GetParam();
  World world;
  Lamps lamps{};
  KrTrafficLghtCtrl& light = make_light(world, "Light", nullptr, &lamps);
  light.simulate = c.simulate;
  light.slowdowntime = c.slowdowntime;
  light.UseLights = c.use_lights;
  light.Timer = 7.0f;  // the first frame resets it
  // Each frame here advances the timer by one 0.02 s step, so 10 steps give 0.2 s and 51 give 1.02
  // s.
  for (int i = 0; i < c.fixed_steps; ++i) world.run_frame(0.02f);

  EXPECT_EQ(light.red, c.red);
  EXPECT_EQ(light.yellow, c.yellow);
  EXPECT_EQ(light.green, c.green);
  // An idle light holds its timer at 0, so its next phase begins with a full green time.
  EXPECT_NEAR(light.Timer, c.simulate ? 0.02f * c.fixed_steps : 0.0f, 1e-4f);
  // A lamp needs both its colour and UseLights. With UseLights off the lamps stay dark while the
  // colour flags go on changing.
  EXPECT_EQ(lamps.red->active_self(), c.use_lights && c.red);
  EXPECT_EQ(lamps.yellow->active_self(), c.use_lights && c.yellow);
  EXPECT_EQ(lamps.green->active_self(), c.use_lights && c.green);
}

// Fifty steps would land on the green time of 1 s itself, where rounding decides; the yellow row
// takes 51 to be clearly past it. With a green time of 0 the first step, at 0.02 s, is already
// past it.
INSTANTIATE_TEST_SUITE_P(
    Light, LightCycle,
    ::testing::Values(CycleCase{"idle_is_red", false, 1.0f, true, 3, true, false, false},
                      CycleCase{"phase_starts_green", true, 1.0f, true, 10, false, false, true},
                      CycleCase{"yellow_after_the_green_time", true, 1.0f, true, 51, false, true, false},
                      CycleCase{"no_green_time_is_yellow_at_once", true, 0.0f, true, 1, false, true, false},
                      CycleCase{"lamps_off_keep_the_colour_state", true, 1.0f, false, 10, false, false, true},
                      CycleCase{"lamps_off_while_red", false, 1.0f, false, 3, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Light, AMissingLampStopsTheRestOfTheStep) {
  World world;
  Lamps lamps{};
  KrTrafficLghtCtrl& light = make_light(world, "Light", nullptr, &lamps);
  light.UseLights = true;
  // The lamp object still exists; only the light's reference to it is emptied.
  light.YellowLight.reset();
  engine::LogCapture log;
  world.run_frame(0.02f);
  EXPECT_TRUE(light.red) << "the colour state comes before the lamps";
  EXPECT_FALSE(lamps.red->active_self()) << "the red lamp comes after the missing yellow one";
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);
}

struct ForgetCase {
  float dist_apart;
  float vehicle_distance;
  bool kept;
};

class ReportedVehicle : public ::testing::TestWithParam<ForgetCase> {};

// The light stands away from the origin, so measuring from the world's centre instead of from the
// light would give other distances and fail. The reference and its flag are checked together
// because forgetting the car clears both.
TEST_P(ReportedVehicle, IsForgottenBeyondTheDistance) {
  World world;
  KrTrafficLghtCtrl& light = make_light(world, "Light", nullptr);
  light.object().transform().set_position({10, 0, 10});
  SceneObject& car = world.create_object("car");
  car.transform().set_position({10, 0, 10 + GetParam().vehicle_distance});
  light.DistApartLastVeh = GetParam().dist_apart;
  light.LastVeh = car;
  light.addtoarray = true;
  world.run_frame(0.02f);
  EXPECT_EQ(static_cast<bool>(light.LastVeh), GetParam().kept);
  EXPECT_EQ(light.addtoarray, GetParam().kept);
}

// Each limit is tried half a metre on either side, with two limits, so a fixed distance that
// ignored DistApartLastVeh could not pass.
INSTANTIATE_TEST_SUITE_P(Light, ReportedVehicle,
                         ::testing::Values(ForgetCase{50, 49.5f, true}, ForgetCase{50, 50.5f, false},
                                           ForgetCase{30, 29.5f, true}, ForgetCase{30, 30.5f, false}));

// Offsets of 3 and 4 give 9 + 16 = 25, not 5. A caller comparing the result with a distance in
// metres has to square that distance: 50 m becomes 2500.
TEST(Light, CalculateDistanceIsSquared) {
  EXPECT_FLOAT_EQ(KrTrafficLghtCtrl::CalculateDistance({1, 2, 3}, {4, 6, 3}), 25.0f);
}

// ---- a group

TEST(Group, HandsItsPhaseAndListsTheLightsHoldingAVehicle) {
  World world;
  SceneObject& root = world.create_object("Group");
  auto& group = root.add_component<TrafficManager>();
  KrTrafficLghtCtrl& a = make_light(world, "A", &root);
  KrTrafficLghtCtrl& b = make_light(world, "B", &root);
  group.trafficlights = {Ref<KrTrafficLghtCtrl>(a), Ref<KrTrafficLghtCtrl>(b)};
  group.play = true;
  group.S_time = 12.0f;
  group.UseLight = false;
  // The opposite of the group's setting, so the false found afterwards must have come from the
  // group.
  a.UseLights = true;
  SceneObject& car = world.create_object("car");
  // Car and light both stand at the origin, so the light has no reason to forget the car during
  // the frame.
  b.LastVeh = car;
  world.run_frame(0.02f);

  for (KrTrafficLghtCtrl* light : {&a, &b}) {
    EXPECT_TRUE(light->simulate);
    EXPECT_EQ(light->slowdowntime, 12.0f);
    EXPECT_FALSE(light->UseLights);
  }
  // The list holds the lights that have a vehicle, not the vehicles.
  ASSERT_EQ(group.Lastveh.size(), 1u);
  EXPECT_EQ(group.Lastveh[0].get(), &b);
  EXPECT_TRUE(b.addtoarray);

  group.play = false;
  b.LastVeh.reset();  // as the light's late tick does once the car is far
  world.run_frame(0.02f);
  EXPECT_TRUE(group.Lastveh.empty());
  EXPECT_FALSE(a.simulate);
  EXPECT_FALSE(b.simulate);
  EXPECT_TRUE(b.addtoarray) << "only the light itself clears its flag";
}

// ---- a control point with N groups of one light each

struct Junction {
  World world;
  KrTrafficControlPoint* point = nullptr;
  std::vector<TrafficManager*> groups;
  std::vector<KrTrafficLghtCtrl*> lights;

  explicit Junction(int n) {
    SceneObject& root = world.create_object("Junction");
    point = &root.add_component<KrTrafficControlPoint>();
    for (int i = 0; i < n; ++i) {
      SceneObject& g = world.create_object("Group" + std::to_string(i), &root);
      groups.push_back(&g.add_component<TrafficManager>());
      lights.push_back(&make_light(world, "Light" + std::to_string(i), &g));
      groups.back()->trafficlights = {Ref<KrTrafficLghtCtrl>(lights.back())};
      point->managers.push_back(groups.back());
    }
  }
  // Frames of a quarter second: the period boundaries fall exactly on frames.
  void run_until(double seconds) {
    while (world.time().now() < seconds - 1e-6) world.run_frame(0.25f);
  }
  // The group that has the phase, -1 for none, -2 for several.
  int phase() const {
    int found = -1;
    for (std::size_t i = 0; i < groups.size(); ++i)
      if (groups[i]->play) found = found == -1 ? static_cast<int>(i) : -2;
    return found;
  }
  // Red is tested first, then yellow, then green, so a light with several flags set shows as the
  // first of them; '-' means none is set.
  char colour(int light) const {
    const KrTrafficLghtCtrl& l = *lights[static_cast<std::size_t>(light)];
    return l.red ? 'R' : l.yellow ? 'Y' : l.green ? 'G' : '-';
  }
};

// A period is 30 s with 28 s of green. Group 0 keeps the phase through the switch at 30 s, so its
// light's timer is never reset and it stays yellow from 28 s to 60 s. The others get one period
// each: group 1 from 60, yellow at 88, group 2 from 90. At 120 group 0 starts again with a fresh
// green.
TEST(ControlPoint, GroupZeroKeepsTheFirstTwoPeriodsThenTheGroupsTakeTurns) {
  Junction j(3);
  struct Sample {
    double at;
    int phase;
    const char* colours;  // of the three lights
  };
  const Sample samples[] = {
      {1, 0, "GRR"},   {27.5, 0, "GRR"}, {29, 0, "YRR"},   {31, 0, "YRR"},  {59.5, 0, "YRR"},
      {61, 1, "RGR"},  {89, 1, "RYR"},   {91, 2, "RRG"},   {121, 0, "GRR"}, {151, 1, "RGR"},
  };
  // The samples have to be in ascending order, since the junction only runs forward. They keep
  // clear of the switching moments by at least half a second.
  for (const Sample& s : samples) {
    j.run_until(s.at);
    EXPECT_EQ(j.phase(), s.phase) << "at " << s.at << " s";
    const std::string colours{j.colour(0), j.colour(1), j.colour(2)};
    EXPECT_EQ(colours, s.colours) << "at " << s.at << " s";
  }
  EXPECT_EQ(j.point->S_time, 28.0f);
}

TEST(ControlPoint, AGroupThatKeepsReportingVehiclesNeverLetsGo) {
  Junction j(2);
  SceneObject& car = j.world.create_object("car");  // at the light: never far enough away
  j.run_until(1);
  // Set after the junction has started; the car is at the light's own position, so the report is
  // never dropped.
  j.lights[0]->LastVeh = car;
  j.run_until(200);
  EXPECT_EQ(j.phase(), 0);
  EXPECT_EQ(j.colour(0), 'Y');
  EXPECT_EQ(j.colour(1), 'R');
  EXPECT_GE(j.point->cooldowntimer, 35.0f);
  // The limit is 30 + 5 = 35, and a single frame can carry the timer at most 0.25 past it.
  EXPECT_LT(j.point->cooldowntimer, 35.25f) << "the timer stops growing at cooldowntime + 5";

  car.transform().set_position({0, 0, 60});  // gone: the light forgets it and the phase moves on
  j.run_until(201);
  EXPECT_EQ(j.phase(), 0) << "the first switch gives group 0 its second period";
  // The switch just after 200 s starts the extra period of group 0, so the next one comes shortly
  // after 230 s and 232 is past it.
  j.run_until(232);
  EXPECT_EQ(j.phase(), 1);
}

// With one group the turn passes back to the same group. Its phase never drops, so the light's
// timer is not reset and green does not return after the first 28 s.
TEST(ControlPoint, OneGroupKeepsThePhaseForEver) {
  Junction j(1);
  j.run_until(27);
  EXPECT_EQ(j.colour(0), 'G');
  for (double t = 29; t < 200; t += 10) {
    j.run_until(t);
    EXPECT_EQ(j.phase(), 0) << "at " << t << " s";
    EXPECT_EQ(j.colour(0), 'Y') << "at " << t << " s";
  }
}

struct IdleCase {
  const char* name;
  int groups;
  int selectedindex;
};

class IdlePoint : public ::testing::TestWithParam<IdleCase> {};

// With no group to choose, the timer must still return to 0 at the end of a period and log
// nothing; the capture spans both frames to show that.
TEST_P(IdlePoint, RestartsItsPeriodQuietly) {
  Junction j(GetParam().groups);
  j.point->selectedindex = GetParam().selectedindex;
  engine::LogCapture log;
  j.world.run_frame(0.25f);  // before the first frame: group `selectedindex` would get the phase
  // The next frame adds 0.25, giving 30.15, which is past the 30 s period and forces the restart.
  j.point->cooldowntimer = 29.9f;
  j.world.run_frame(0.25f);
  EXPECT_FLOAT_EQ(j.point->cooldowntimer, 0.0f);
  EXPECT_EQ(log.count(engine::LogLevel::error), GetParam().groups ? 1 : 0)
      << "only the set-up's out-of-range group is an error";
}

// With two groups the valid indices are 0 and 1, so 3 is out of range and the set-up logs one
// error. With no groups it logs none.
INSTANTIATE_TEST_SUITE_P(ControlPoint, IdlePoint,
                         ::testing::Values(IdleCase{"no_groups", 0, 0}, IdleCase{"index_past_the_groups", 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
