// The ridden motorcycle: the angle helpers and the lean clamp, travel direction, drive, reverse and
// brake forces, steering, drifts, grip, the shaping of the body's spin, standing still and
// falling once dropped.
#include "engine/core/log.h"
#include "engine/math/rotation.h"
#include "engine/math/scalar.h"
#include "fixtures/bike_world.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include <cmath>
#include <functional>
#include <string>

namespace {

using bike_test::BikeWorld;
using bike_test::frame;
using bike_test::lean_of;
using Controller = UL_MotorCycleController;

// A ridden bike on the ground that has had its first frame: its references are found.
struct Ridden : ::testing::Test {
  // Declaration order matters here: the bike is built inside the world, and the body is looked up
  // on the bike, so each member's initializer needs the one above it.
  BikeWorld t;
  Controller& bike = t.ridden_bike({0, 0, 0});
  engine::RigidBody& body = *bike.object().get_component<engine::RigidBody>();

  // Tests call the controller's methods by hand and use its wheels and body straight away, so the
  // frame that finds those references has to run before any test body.
  Ridden() { t.run(frame); }

  // Velocity in the bike's frame: x to the right, z forward.
  glm::vec3 local_velocity() const { return bike.transform().inverse_transform_direction(body.velocity()); }
  // Converts into world space with the bike's present rotation, so set the bike's angles first;
  // turning it afterwards would change what the same velocity means in its frame.
  void set_local_velocity(glm::vec3 v) { body.set_velocity(bike.transform().transform_direction(v)); }
  glm::vec3 local_spin() const { return bike.transform().inverse_transform_direction(body.angular_velocity()); }
  // Takes radians per second about the bike's own axes: x is pitch, y is yaw and z is roll.
  void set_local_spin(glm::vec3 w) { body.set_angular_velocity(bike.transform().transform_direction(w)); }
  // Replaces the roll angle and writes pitch and yaw back as they were. Positive degrees lean the
  // bike to the left.
  void lean(float degrees) {
    glm::vec3 e = bike.transform().euler_angles();
    bike.transform().set_euler_angles({e.x, e.y, degrees});
  }
};

// ---- angle helpers and the lean clamp

struct AngleCase {
  // All three are in degrees. The clamped result comes back on the 0 to 360 scale, so a limit of
  // -20 reads 340, while the wrapped one is signed.
  float angle, clamped, wrapped;
};

class Angles : public ::testing::TestWithParam<AngleCase> {};

// The two helpers use different ranges: -10 lies inside the limits, yet the clamp returns 350
// where the wrap returns -10. Code comparing a clamped angle with a signed limit has to wrap it
// first.
TEST_P(Angles, ClampToTwentyDegreesAndWrapIntoPlusMinus180) {
  const AngleCase& c = GetParam();
  EXPECT_FLOAT_EQ(Controller::ClampingAngleAt(c.angle, -20, 20), c.clamped);
  EXPECT_FLOAT_EQ(Controller::wrapangle(c.angle), c.wrapped);
}

// The switch between the two limits lies at 180: 180 itself is cut to 20, while 190 and 200 count
// as leaning the other way and become 340. Full turns are not taken off by the clamp, so 370 and
// 720 come back unchanged, though the wrap gives 10 and 0.
INSTANTIATE_TEST_SUITE_P(Table, Angles,
                         ::testing::Values(AngleCase{-30, 340, -30}, AngleCase{30, 20, 30}, AngleCase{10, 10, 10},
                                           AngleCase{-10, 350, -10}, AngleCase{350, 350, -10},
                                           AngleCase{200, 340, -160}, AngleCase{190, 340, -170},
                                           AngleCase{370, 370, 10}, AngleCase{180, 20, 180},
                                           AngleCase{720, 720, 0}));

struct LeanCase {
  const char* name;
  float lean;  // degrees, positive to the left
  bool dropped;
  // The signed lean expected after the clamp, in the same convention as the lean given.
  float after;
};

// Ridden is already a googletest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LeanClamp : public Ridden, public ::testing::WithParamInterface<LeanCase> {};

TEST_P(LeanClamp, HoldsARiddenBikeWithinTwentyDegreesKeepingPitchAndYaw) {
  const LeanCase& c = GetParam();
  // Pitch 4 and yaw 70 are there to be preserved: the clamp rewrites the rotation, and zeros would
  // not show whether it had lost the other two angles.
  bike.transform().set_euler_angles({4, 70, c.lean});
  bike.LooseControl = c.dropped;
  // Called directly with no physics step after it, so the angles read back are the clamp's own
  // result.
  bike.lean_clamp();
  const glm::vec3 e = bike.transform().euler_angles();
  EXPECT_NEAR(e.x, 4, 1e-3f);
  EXPECT_NEAR(e.y, 70, 1e-3f);
  // The lean is compared signed, because a bike held at 20 degrees to the right has a roll angle
  // of 340.
  EXPECT_NEAR(lean_of(bike.transform()), c.after, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, LeanClamp,
                         ::testing::Values(LeanCase{"left_beyond_the_limit", 30, false, 20},
                                           LeanCase{"right_beyond_the_limit", -35, false, -20},
                                           LeanCase{"within_the_limit", 15, false, 15},
                                           LeanCase{"upright", 0, false, 0},
                                           LeanCase{"a_dropped_bike_is_left_alone", 60, true, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// Leans to the right are negative, so the deepest lean is the minimum over the turn. The lean is
// sampled through the whole second because a value read at the end alone could miss an overshoot.
TEST_F(Ridden, SteeringAtSpeedLeansIntoTheTurnUpToTheLimitAndLettingGoRightsTheBike) {
  bike.Accel = 1;
  t.run(2);
  // Guards the rest of the test: the lean and turn below are expected of a bike at speed. The
  // figure is in the controller's speed units, not metres per second.
  ASSERT_GT(bike.CurrentSpeed, 20);
  float deepest = 0, turned = 0, heading = bike.transform().euler_angles().y;
  bike.Lerp = 1;  // to the right
  t.run(1, [&] {
    deepest = std::min(deepest, lean_of(bike.transform()));
    // Adds up the signed shortest difference between samples, so passing north does not break the
    // sum: going from 350 to 10 degrees counts as 20, not -340.
    turned += engine::delta_angle(heading, bike.transform().euler_angles().y);
    heading = bike.transform().euler_angles().y;
    return false;
  });
  EXPECT_LT(deepest, -19) << "leans right into a right turn";
  EXPECT_GT(deepest, -21) << "the clamp holds it at 20 degrees (plus one step's lean)";
  EXPECT_GT(turned, 30) << "and turns right";

  bike.Lerp = 0;
  t.run(1.5f);
  // The bike keeps its throttle here and merely stops steering; a small remaining lean is allowed
  // because it is still moving.
  EXPECT_LT(std::abs(lean_of(bike.transform())), 3.5f);
}

// ---- travel direction, drive, reverse and brake

struct TravelCase {
  const char* name;
  // 1 is forward and -1 is backward, the same values that pre_accel_mul holds.
  float direction_before;
  float moved;  // metres along the last forward direction since the last late tick
  float accel;
  // backZ becomes -1 just where the resulting direction is backward and the throttle is negative;
  // in the other rows it is 0.
  float direction_after, backZ;
};

class TravelDirection : public Ridden, public ::testing::WithParamInterface<TravelCase> {};

// Movement decides the direction and throttle does not: a bike still rolling forward under back
// throttle stays at 1. With no movement the earlier direction is kept, which is how a bike that
// has backed up and stopped still counts as backing up.
TEST_P(TravelDirection, ComesFromTheMoveSinceTheLastLateTick) {
  const TravelCase& c = GetParam();
  bike.pre_accel_mul = c.direction_before;
  bike.Accel = c.accel;
  // Stores the position and forward direction as the last late tick would have left them, and then
  // moves the bike along that direction. The order matters, since storing after the move would
  // leave tick() no distance to measure.
  bike.pre_pos = bike.transform().position();
  bike.fwd = bike.transform().forward();
  bike.transform().translate(bike.fwd * c.moved);
  bike.tick();
  EXPECT_EQ(bike.pre_accel_mul, c.direction_after);
  EXPECT_EQ(bike.backZ, c.backZ);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TravelDirection,
    ::testing::Values(TravelCase{"rolling_forward", -1, 0.1f, 1, 1, 0},
                      TravelCase{"rolling_forward_under_back_throttle", 1, 0.1f, -1, 1, 0},
                      TravelCase{"rolling_back_under_back_throttle", 1, -0.1f, -1, -1, -1},
                      TravelCase{"rolling_back_without_throttle", 1, -0.1f, 0, -1, 0},
                      TravelCase{"rolling_back_under_throttle", 1, -0.1f, 1, -1, 0},
                      TravelCase{"still_after_backing_up_under_back_throttle", -1, 0, -1, -1, -1},
                      TravelCase{"still_after_rolling_forward", 1, 0, -1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DriveCase {
  const char* name;
  // The throttle and the backing-up flag go in, and the force in newtons is expected on the rear
  // wheel.
  float accel, backZ, force;
};

class Drive : public Ridden, public ::testing::WithParamInterface<DriveCase> {};

// Negative throttle alone does not select the weak reverse force. While the bike still rolls
// forward, -1 gives the full -5000 N and so slows it; once backZ is -1 the same throttle gives
// -500 N.
TEST_P(Drive, PushesWithTheForwardForceUnlessBackingUp) {
  const DriveCase& c = GetParam();
  bike.Accel = c.accel;
  bike.backZ = c.backZ;
  // drive() leaves its result in the rear wheel's MotorTorque and the wheel applies it to the body
  // in a physics step, so reading the field tests the choice of force alone.
  bike.drive();
  EXPECT_FLOAT_EQ(bike.RearWheel->MotorTorque, c.force);
}

INSTANTIATE_TEST_SUITE_P(Table, Drive,
                         ::testing::Values(DriveCase{"full_throttle", 1, 0, 5000},
                                           DriveCase{"half_throttle", 0.5f, 0, 2500},
                                           DriveCase{"back_throttle_still_rolling_forward", -1, 0, -5000},
                                           DriveCase{"back_throttle_backing_up", -1, -1, -500},
                                           DriveCase{"half_back_throttle_backing_up", -0.5f, -1, -250}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ridden, FullThrottleFromRestAcceleratesWithTheDriveForceAgainstTheDrag) {
  bike.Accel = 1;
  t.run(1);
  // dv/dt = F/m − 0.17·v from rest: v(1 s) = (F/m/0.17)(1 − e^−0.17).
  const float expected = 5000.0f / 800 / 0.17f * (1 - std::exp(-0.17f));
  // The formula gives about 5.75 m/s: 5000 / 800 is 6.25 m/s², and drag takes a share of it as the
  // speed rises. The 3% margin allows for stepping in fixed time slices instead of integrating
  // exactly.
  EXPECT_NEAR(glm::length(body.velocity()), expected, expected * 0.03f);
  EXPECT_GT(local_velocity().z, 0);
}

// SideGrip is the share of sideways velocity that is kept, so a grip of 0 means no sliding at all
// rather than a slippery tyre.
TEST_F(Ridden, WithNoPresetsAndNoSideGripAllSidewaysVelocityGoesEveryStep) {
  bike.Accel = 1;
  t.run(1);
  // Adds 3 m/s to the right on top of the forward speed, so the bike is plainly moving when the
  // step removes the slide.
  set_local_velocity(local_velocity() + glm::vec3(3, 0, 0));
  t.run(frame);
  EXPECT_LT(std::abs(local_velocity().x), 0.01f);
}

TEST_F(Ridden, BackingUpIsHeldAtTenSpeedUnitsWithATightTurnRate) {
  bike.Accel = -1;
  // Sets the direction by hand so that the bike counts as backing up from the outset; otherwise it
  // would first have to be measured from a move.
  bike.pre_accel_mul = -1;
  // 5 m/s backwards is about 18 speed units, well over the limit of 10, so the step has something
  // to cut.
  set_local_velocity({0, 0, -5});
  t.run(frame);
  // The spin is set after the first frame, when the bike is already in reverse, so the next step
  // is the one that has to limit it.
  set_local_spin({0, 1, 0});
  t.run(frame);
  EXPECT_EQ(bike.backZ, -1);
  EXPECT_FLOAT_EQ(bike.RearWheel->MotorTorque, -500);
  // Rescaled in the step, then one physics step of reverse drive and drag.
  EXPECT_NEAR(glm::length(body.velocity()), 2.767912f, 0.03f);
  EXPECT_LT(local_velocity().z, 0);
  // The 1 rad/s given above must come down to roughly a quarter of that, 0.9 / speed_factor plus a
  // small margin.
  EXPECT_LT(glm::length(body.angular_velocity()), 0.9f / engine::speed_factor + 0.01f);
}

struct TopSpeedCase {
  const char* name;
  float speed;  // m/s, forward
  // The speed in m/s right after the cap, before the drag of the physics step, which the test
  // takes off itself.
  float after;
};

class TopSpeed : public Ridden, public ::testing::WithParamInterface<TopSpeedCase> {};

// The cap has two conditions. With a top speed of 5.536 m/s a bike at 8 m/s is already too fast,
// yet it is left alone because it is below 10 m/s; at 12 m/s both hold and it drops straight to
// 5.536.
TEST_P(TopSpeed, IsEnforcedOnlyAboveTenMetresPerSecond) {
  const TopSpeedCase& c = GetParam();
  bike.TopSpeed = 20;  // 5.536 m/s
  bike.pre_accel_mul = 1;
  set_local_velocity({0, 0, c.speed});
  t.run(frame);
  // One step of 0.17 drag over 0.02 s leaves a factor of 0.9966, so the uncut bike reads about
  // 7.97 m/s instead of 8.
  EXPECT_NEAR(glm::length(body.velocity()), c.after * (1 - 0.17f * frame), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Table, TopSpeed,
                         ::testing::Values(TopSpeedCase{"below_10_m_s_is_left", 8, 8},
                                           TopSpeedCase{"above_10_m_s_is_cut", 12, 20 / engine::speed_factor}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ridden, BrakingPushesAgainstTheTravelWithBothWheels) {
  set_local_velocity({0, 0, 10});
  // This frame brings the controller's own speed reading up to date before the brake is applied,
  // since a bike it takes to be nearly still does not brake.
  t.run(frame);
  // The brake pushes against this direction, so its sign has to match the velocity for the bike to
  // slow.
  bike.pre_accel_mul = 1;
  bike.shoebrake = 1;
  // Taken after the first frame so that its drag is not counted against the brake, which should
  // take off 0.25 m/s in one step.
  const float before = local_velocity().z;
  t.run(frame);
  // 2 × 5000 N on 800 kg for one step, and the drag.
  EXPECT_NEAR(local_velocity().z, (before - 2 * 5000.0f / 800 * frame) * (1 - 0.17f * frame), 0.01f);
}

// Brake and throttle are both full on a bike at rest. The drive alone gives 0.125 m/s in one step,
// while a working brake would add up to 10000 N on top and show at once.
TEST_F(Ridden, BelowTwoSpeedUnitsTheBrakeIsOff) {
  bike.pre_accel_mul = 1;
  bike.Accel = 1;
  bike.shoebrake = 1;
  t.run(frame);
  EXPECT_NEAR(local_velocity().z, 5000.0f / 800 * frame, 0.005f);
}

// ---- steering

struct SteerCase {
  const char* name;
  // The speed is in the controller's units and the direction is pre_accel_mul.
  float speed, direction;
  bool grounded;
  float torque;
};

class Steering : public Ridden, public ::testing::WithParamInterface<SteerCase> {};

// Half steering gives 5000 here and turns the handlebar 12.5 degrees. The torque depends on speed,
// direction and ground contact, but the handlebar follows the rider in every row, also in the air
// and when nearly still.
TEST_P(Steering, TurnsTheFrontWheelAndTheHandlebar) {
  const SteerCase& c = GetParam();
  bike.CurrentSpeed = c.speed;
  bike.pre_accel_mul = c.direction;
  bike.FrontWheel->m_isgrounded = c.grounded;
  // A marker that steering() would not produce: finding 123 afterwards shows that the torque was
  // left alone, not set to zero.
  bike.FrontWheel->RollTorque = 123;
  bike.Lerp = 0.5f;
  bike.steering();
  EXPECT_FLOAT_EQ(bike.FrontWheel->RollTorque, c.torque);
  EXPECT_NEAR(bike.BikeHead->local_euler_angles().y, 12.5f, 1e-3f);
}

// The sign is turned round for a bike backing up at 5 units but not for one at 20, so direction
// alone does not decide it.
INSTANTIATE_TEST_SUITE_P(Table, Steering,
                         ::testing::Values(SteerCase{"riding", 20, 1, true, 5000},
                                           SteerCase{"backing_up_slowly_turns_the_other_way", 5, -1, true, -5000},
                                           SteerCase{"backing_up_fast", 20, -1, true, 5000},
                                           SteerCase{"nearly_still_keeps_the_last_torque", 0.4f, 1, true, 123},
                                           SteerCase{"in_the_air_keeps_the_last_torque", 20, 1, false, 123}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- drifts

struct DriftCase {
  const char* name;
  bool drifting;
  float speed, accel, brake, steer;
  // Used to place oldrot behind the present rotation. The rows that steer give 0 here.
  float turned;  // degrees of yaw since the last drift test
  bool after;
  // The speed below which a running drift ends; rows that leave it out use 40.
  float kill = 40;
};

class Drift : public Ridden, public ::testing::WithParamInterface<DriftCase> {};

// Starting and ending are judged in the same call. At 38 units with a kill speed of 40, brake and
// throttle do not leave a drift behind, and at 35 units none starts even when the kill speed is
// lowered to 30.
TEST_P(Drift, StartsWithBrakeAndThrottleAboveTheSpeedAndEndsAsItShould) {
  const DriftCase& c = GetParam();
  bike.IsDrifting = c.drifting;
  bike.KillDriftSpeed = c.kill;
  bike.CurrentSpeed = c.speed;
  bike.Accel = c.accel;
  bike.Lerp = c.steer;
  const glm::quat now = bike.transform().rotation();
  // Puts the last tested rotation the given degrees of yaw behind the present one, so drift_step
  // measures exactly that turn.
  bike.oldrot = now * engine::angle_axis(-c.turned, {0, 1, 0});
  // The brake is passed as an argument, while the throttle and steering are read from the
  // controller's fields.
  bike.drift_step(c.brake);
  EXPECT_EQ(bike.IsDrifting, c.after);
  // A steered bike is given a difference of about 0.25 degrees even though its rotation has not
  // changed; an unsteered one gets the angle really turned.
  EXPECT_NEAR(bike.RotationDifference, c.steer != 0 ? 0.2511f : c.turned, 0.01f);
  // The call must store the present rotation, or the next test would measure the turn from an old
  // one.
  EXPECT_TRUE(engine::rotations_equal(bike.oldrot, now));
}

// An unsteered drift lives on its turning: 0.2 degrees since the last test ends it and 1 degree
// keeps it going. Releasing the brake does not end a drift, but back throttle does.
INSTANTIATE_TEST_SUITE_P(
    Table, Drift,
    ::testing::Values(DriftCase{"brake_and_throttle_above_40_start_one", false, 45, 1, 1, 0.5f, 0, true},
                      DriftCase{"between_drift_and_kill_speed_none_lasts", false, 38, 1, 1, 0.5f, 0, false},
                      DriftCase{"at_the_drift_speed_none_starts", false, 35, 1, 1, 0.5f, 0, false},
                      DriftCase{"at_the_drift_speed_none_starts_whatever_the_kill_speed", false, 35, 1, 1, 0.5f, 0,
                                false, 30},
                      DriftCase{"brake_alone_starts_none", false, 45, 0, 1, 0.5f, 0, false},
                      DriftCase{"throttle_alone_starts_none", false, 45, 1, 0, 0.5f, 0, false},
                      DriftCase{"goes_on_once_the_brake_is_released", true, 45, 1, 0, 0.5f, 0, true},
                      DriftCase{"ends_below_the_kill_speed", true, 39, 1, 0, 0.5f, 0, false},
                      DriftCase{"ends_at_the_drift_speed", true, 35, 1, 1, 0.5f, 0, false},
                      DriftCase{"ends_on_back_throttle", true, 45, -0.5f, 0, 0.5f, 0, false},
                      DriftCase{"ends_when_not_steered_and_hardly_turning", true, 45, 1, 0, 0, 0.2f, false},
                      DriftCase{"goes_on_unsteered_while_turning", true, 45, 1, 0, 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ridden, ADriftPushesTheRearOutAndTheBikeForward) {
  // The controller is off but its wheels still run. That way drift_step acts once, and the frame
  // below applies the forces it left on the body.
  bike.set_enabled(false);  // its own steps stay out of the way
  set_local_velocity({0, 0, 13});
  bike.IsDrifting = true;
  bike.CurrentSpeed = 45;
  bike.Accel = 1;
  bike.Lerp = 1;
  bike.drift_step(0);
  t.run(frame);
  // Side slip (+1000 N body x) and the turning force at the rear wheel (−1000 N along its right)
  // cancel sideways and turn the body right; the forward force is 2000 N.
  EXPECT_NEAR(local_velocity().z, 13 * (1 - 0.17f * frame) + 2000.0f / 800 * frame, 0.01f);
  EXPECT_NEAR(local_velocity().x, 0, 0.02f);
  EXPECT_GT(local_spin().y, 0.01f);
}

// ---- grip and the shaping of the body's spin

struct GripCase {
  const char* name;
  bool drifting;
  // side_grip is the share of sideways velocity to keep, and speed_units goes into CurrentSpeed,
  // where 36 is about 10 m/s.
  float side_grip, speed_units, accel;
  glm::vec3 velocity, after;  // in the bike's frame
};

class Grip : public Ridden, public ::testing::WithParamInterface<GripCase> {};

// body_step() rewrites the body's velocity at once, so no physics step is run and neither drag nor
// drive blurs the result.
TEST_P(Grip, KeepsTheSidewaysVelocityByTheGripFactor) {
  const GripCase& c = GetParam();
  bike.IsDrifting = c.drifting;
  bike.SideGrip = c.side_grip;
  // CurrentSpeed is set apart from the velocity so that a row can choose its branch: the nearly
  // still row gives 1 unit and loses its slide in spite of half grip.
  bike.CurrentSpeed = c.speed_units;
  bike.Accel = c.accel;
  set_local_velocity(c.velocity);
  bike.body_step();
  const glm::vec3 v = local_velocity();
  EXPECT_NEAR(v.x, c.after.x, 1e-4f);
  EXPECT_NEAR(v.z, c.after.z, 1e-4f);
}

// In the coasting row the throttle is 0 and the bike moves at about 1 m/s: the forward part is
// brought almost to zero while full grip keeps the 0.5 m/s of sideways velocity. The other rows
// hold full throttle so that this stop stays out of the way.
INSTANTIATE_TEST_SUITE_P(
    Table, Grip,
    ::testing::Values(GripCase{"no_grip_keeps_nothing", false, 0, 36, 1, {2, 0, 10}, {0, 0, 10}},
                      GripCase{"half_grip_keeps_half", false, 0.5f, 36, 1, {2, 0, 10}, {1, 0, 10}},
                      GripCase{"a_drift_keeps_all_of_it", true, 0, 36, 1, {2, 0, 10}, {2, 0, 10}},
                      GripCase{"nearly_still_keeps_almost_nothing", false, 0.5f, 1, 1, {2, 0, 0.1f}, {0.0001f, 0, 0.1f}},
                      GripCase{"coasting_slowly_stops", false, 1, 36, 0, {0.5f, 0, 1}, {0.5f, 0, 0.000001f}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpinCase {
  const char* name;
  float speed;  // m/s forward
  float steer;
  bool seized;
  // Seconds already counted in waituntilrotstop before the step.
  float waited;
  glm::vec3 spin;  // rad/s in the bike's frame
  // The yaw is in rad/s, the drag is the one left on the body, and the wait is in seconds.
  float yaw_after, angular_drag, waited_after;
  bool seized_after;
};

class Spin : public Ridden, public ::testing::WithParamInterface<SpinCase> {};

// The three axes are treated differently: pitch passes through, roll is set to zero, and yaw is
// scaled by a factor that depends on steering and on whether the bike moves.
TEST_P(Spin, KeepsPitchShapesYawAndWipesRoll) {
  const SpinCase& c = GetParam();
  bike.Lerp = c.steer;
  bike.SeizeRot = c.seized;
  bike.waituntilrotstop = c.waited;
  // This is the share of yaw an unsteered moving bike keeps: 1 rad/s becomes 0.1. A steered one
  // keeps 0.999 of it whatever the friction.
  bike.CurrentFrictionForce = 0.1f;
  bike.Accel = 1;  // no standstill braking of the forward velocity
  set_local_velocity({0, 0, c.speed});
  set_local_spin(c.spin);
  // A starting value that no row expects, so a 5 or 1000 read afterwards must have been written by
  // the step.
  body.angular_drag = 0.5f;
  bike.body_step();
  const glm::vec3 w = local_spin();
  EXPECT_NEAR(w.x, c.spin.x, 1e-4f);
  EXPECT_NEAR(w.y, c.yaw_after, 1e-4f);
  EXPECT_NEAR(w.z, 0, 1e-6f);
  EXPECT_EQ(body.angular_drag, c.angular_drag);
  EXPECT_NEAR(bike.waituntilrotstop, c.waited_after, 1e-5f);
  EXPECT_EQ(bike.SeizeRot, c.seized_after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Spin,
    ::testing::Values(SpinCase{"steered_keeps_its_yaw", 10, 0.5f, false, 1, {0.1f, 1, 0.5f}, 0.999f, 5, 0, true},
                      SpinCase{"unsteered_keeps_the_friction_share", 10, 0, false, 1, {0.1f, 1, 0.5f}, 0.1f, 5, 0, true},
                      SpinCase{"just_stopped_seizes", 0, 0, true, 0, {0.1f, 1, 0.5f}, 0.000001f, 1000, 0, false},
                      SpinCase{"still_counts_the_wait", 0, 0, false, 2.5f, {0, 0.01f, 0}, 0.00000001f, 5, 2.52f, false},
                      SpinCase{"still_turning_seizes_again", 0, 0, false, 2.5f, {0, 0.1f, 0}, 0.0000001f, 1000, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- surfaces

TEST_F(Ridden, AllPresetsOfTheGroundsTagApplyAndTheLastOnesFrictionWins) {
  // With the controller off, surface_step() runs just when called below; its own steps would lower
  // SideGrip further and add the forces again.
  bike.set_enabled(false);
  t.run(frame);  // the rear wheel's ray hits the ground again
  ASSERT_TRUE(bike.RearWheel->wheelhit.collider);
  // slow and fast keep the preset's default tag, which matches the ground; elsewhere is the one
  // that must be skipped.
  SurfacePreset slow, fast, elsewhere;
  slow.Dynamicfriction = 0.3f;
  slow.MaxFowardSlipForce = 400;
  fast.Dynamicfriction = 0.6f;
  fast.MaxFowardSlipForce = 800;
  elsewhere.SurfaceTagName = "Grass";
  elsewhere.Dynamicfriction = 0.9f;
  // Large enough that applying this preset by mistake would swamp the 1200 N expected from the
  // other two.
  elsewhere.MaxFowardSlipForce = 100000;
  // The preset that does not match sits in the middle, so the loop has to go on past it. fast
  // comes last, and its friction of 0.6 overwrites slow's 0.3.
  bike.surfaceDetector->SurfacePresets = {slow, elsewhere, fast};
  bike.SideGrip = 1;

  const float before = local_velocity().z;
  bike.surface_step();
  EXPECT_FLOAT_EQ(bike.CurrentFrictionForce, 0.6f);
  EXPECT_FLOAT_EQ(bike.SideGrip, 0.98f) << "each matching preset lowers the grip by 0.01";
  t.run(frame);
  // The slip forces of both matching presets add up, unlike their friction: 1200 N on 800 kg for
  // 0.02 s is 0.03 m/s.
  EXPECT_NEAR(local_velocity().z - before, (400 + 800) / 800.0f * frame, 0.003f);

  bike.SideGrip = 0.05f;  // below the presets' floor of 0.1
  bike.surface_step();
  EXPECT_FLOAT_EQ(bike.SideGrip, 0.1f);

  // A drift overrides the presets: the grip goes to 1 and the friction comes from the detector's
  // own drift value, though the same presets still match.
  bike.IsDrifting = true;
  bike.surface_step();
  EXPECT_FLOAT_EQ(bike.SideGrip, 1);
  EXPECT_FLOAT_EQ(bike.CurrentFrictionForce, bike.surfaceDetector->Driftfriction);
}

// ---- standing still and falling

TEST_F(Ridden, ReleasedThrottleBelowTwoMetresPerSecondStopsTheBikeAndStandsItUpright) {
  lean(10);
  set_local_velocity({0, 0, 1.5f});
  t.run(0.2f);
  EXPECT_LT(glm::length(body.velocity()), 0.01f);
  // The high drag left on the body is part of how the bike is held; it replaces the 0.17 used for
  // riding.
  EXPECT_EQ(body.drag, 50);
  EXPECT_LT(std::abs(lean_of(bike.transform())), 0.05f);
}

struct DroppedCase {
  const char* name;
  float lean;
  // Whether the controller is expected to apply any roll torque at this lean.
  bool pushed;
};

class DroppedTorque : public ::testing::TestWithParam<DroppedCase> {};

TEST_P(DroppedTorque, PushesTowardsTheRightWithinThirtyFiveDegrees) {
  const DroppedCase& c = GetParam();
  BikeWorld t{false};  // in the air, without gravity: only the controller's torque acts
  // The callback changes the bike before its first frame, so it never gets a ridden step that
  // would stand it upright.
  Controller& bike = t.ridden_bike({0, 5, 0}, 0, {}, [&](Controller& b) {
    b.object().get_component<engine::RigidBody>()->use_gravity = false;
    b.transform().set_euler_angles({0, 0, c.lean});
    b.LooseControl = true;
    // The controller reads the lean from this field, so it is filled in by hand to agree with the
    // rotation from the first step on.
    b.eulerz = Controller::wrapangle(c.lean);
  });
  t.run(frame);
  // The spin about the bike's forward axis: positive rolls it to the left and negative to the
  // right.
  const float roll_rate = glm::dot(bike.MotorRb->angular_velocity(), bike.transform().forward());
  // The torque has one direction for both sides: a bike leaning 10 degrees left is pushed back
  // over to the right, just like one already leaning right.
  if (c.pushed) EXPECT_LT(roll_rate, -0.05f);
  else EXPECT_NEAR(roll_rate, 0, 1e-5f);
  EXPECT_FLOAT_EQ(bike.MotorRb->angular_drag, 0.001f);
}

// The edge is excluded, as -35 gets no push, and a bike at exactly 0 is not pushed either, which
// is why an upright one can stay standing.
INSTANTIATE_TEST_SUITE_P(Table, DroppedTorque,
                         ::testing::Values(DroppedCase{"leaning_left", 10, true}, DroppedCase{"leaning_right", -10, true},
                                           DroppedCase{"upright", 0, false}, DroppedCase{"lying_left", 40, false},
                                           DroppedCase{"lying_right", -35, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ridden, ADroppedBikeLeaningAtAllFallsOnItsSideWhileAnUprightOneStands) {
  // Placed 20 m away so that the falling bike cannot knock it over.
  Controller& upright = t.ridden_bike({20, 0, 0});
  t.run(frame);
  // Dropped first: a ridden bike at rest is stood upright.
  bike.LooseControl = upright.LooseControl = true;
  // A lean to the left, so ending on the right side proves that the torque carried the bike back
  // through upright.
  lean(5);
  t.run(3);
  EXPECT_LT(lean_of(bike.transform()), -60) << "leaning left, it falls to its right";
  EXPECT_NEAR(lean_of(upright.transform()), 0, 0.01f);
}

TEST_F(Ridden, ADroppedBikeIsNeitherDrivenNorTurnedByItsWheels) {
  bike.Accel = bike.Lerp = 1;
  t.run(1);
  // Both values must be non-zero while ridden, or the zeros checked after the drop would prove
  // nothing.
  ASSERT_NE(bike.RearWheel->MotorTorque, 0);
  ASSERT_NE(bike.FrontWheel->RollTorque, 0);
  bike.LooseControl = true;
  // Dropping the bike does not clear the wheels by itself; the next controller step writes the
  // zeros.
  t.run(frame);
  EXPECT_EQ(bike.RearWheel->MotorTorque, 0);
  EXPECT_EQ(bike.FrontWheel->RollTorque, 0);
}

// ---- start-up and failures

TEST(RiddenStartUp, SetsTheDragsAndFindsThePlayer) {
  BikeWorld t;
  t.add_player({5, 0, 5});
  Controller& bike = t.ridden_bike({0, 0, 0});
  t.run(frame);
  EXPECT_EQ(bike.player.get(), &t.player->transform());
  EXPECT_EQ(bike.MotorRb.get(), bike.object().get_component<engine::RigidBody>());
  EXPECT_FLOAT_EQ(bike.backbodydrag, 0.17f);
  // The value set at start-up is still there after the first step, because a bike that is not
  // seizing gets the same angular drag of 5.
  EXPECT_EQ(bike.MotorRb->angular_drag, 5);
}

TEST(RiddenStartUp, WithoutAPlayerTheStartUpEndsBeforeTheDrags) {
  BikeWorld t;
  // The object stays in the world and just loses its tag, so the controller's search for the
  // player finds nothing.
  t.add_player({0, 0, 0}).set_tag("Untagged");
  Controller& bike = t.ridden_bike({0, 0, 0});
  engine::LogCapture log;
  t.run(frame);
  EXPECT_EQ(log.count_containing("null reference: SceneObject in UL_MotorCycleController.on_start"), 1);
  // Shows the order inside the start-up: the body is found before the player lookup fails, and the
  // drag is set after it. Moving either across the lookup changes what a bike without a player
  // ends up with.
  EXPECT_TRUE(bike.MotorRb);
  EXPECT_EQ(bike.backbodydrag, 0);
}

TEST(RiddenFailures, AMissingDetectorEndsTheStepOnceTheBikeSteers) {
  BikeWorld t;
  // The detector is removed before the first frame, which runs before the log is captured, so the
  // count covers the steered step alone.
  Controller& bike = t.ridden_bike({0, 0, 0}, 0, {}, [](Controller& b) { b.surfaceDetector.reset(); });
  t.run(frame);
  engine::LogCapture log;
  bike.Lerp = 1;
  t.run(frame);
  // One message means that the step stopped at its first use of the detector instead of failing
  // again further on.
  EXPECT_EQ(log.count_containing("null reference"), 1);
}

}  // namespace
