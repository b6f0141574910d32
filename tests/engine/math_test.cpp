// engine/math: conventions on top of GLM (axes, Euler angles, thresholds, damping).
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/string_cast.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/math/constants.h"
#include "engine/math/rotation.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

namespace engine {
namespace {

// Passed as the maximum speed, it means no limit.
constexpr float inf = std::numeric_limits<float>::infinity();
// With the identity rotation these are right, up and forward.
const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
// glm::quat takes w first, so this is w = 1 with a zero vector part.
const glm::quat identity(1, 0, 0, 0);
const glm::quat zero_quat(0, 0, 0, 0);

// Compares component by component. The condition is written as a negated <=, because every
// comparison with NaN is false: a NaN component fails here, whereas `> tolerance` would let it
// through.
testing::AssertionResult vec_near(glm::vec3 got, glm::vec3 want, float tolerance = 1e-5f) {
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(got[i] - want[i]) <= tolerance))
      return testing::AssertionFailure()
             << glm::to_string(got) << " is not within " << tolerance << " of " << glm::to_string(want);
  return testing::AssertionSuccess();
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(glm::quat q) { return finite(glm::vec3(q.x, q.y, q.z)) && std::isfinite(q.w); }

// Each component in [0, 360) and within `tolerance` degrees of `want` going round the circle.
testing::AssertionResult euler_near(glm::vec3 got, glm::vec3 want, float tolerance = 1e-3f) {
  for (int i = 0; i < 3; ++i) {
    // Negated for the same reason as in vec_near: NaN must count as out of range.
    if (!(got[i] >= 0.0f && got[i] < 360.0f))
      return testing::AssertionFailure() << glm::to_string(got) << ": component " << i << " outside [0, 360)";
    // The difference is taken round the circle, so 359.9999 is close to 0. This relies on
    // delta_angle, which has its own test in AnglesAcrossZero.
    if (!(std::abs(delta_angle(got[i], want[i])) <= tolerance))
      return testing::AssertionFailure() << glm::to_string(got) << " is not within " << tolerance
                                         << " degrees of " << glm::to_string(want);
  }
  return testing::AssertionSuccess();
}

// The same rotation up to `degrees` (measured in double, independent of the code under test).
testing::AssertionResult rotation_near(glm::quat got, glm::quat want, double degrees = 1e-2) {
  // Normalizing first means that a length other than 1 does not count as a difference in rotation.
  const glm::dquat a = glm::normalize(glm::dquat(got)), b = glm::normalize(glm::dquat(want));
  // The dot product of unit quaternions is the cosine of half the angle between them. Its absolute
  // value makes q and -q the same rotation, and min keeps a product rounded to just above 1 inside
  // the domain of acos.
  const double angle = 2.0 * std::acos(std::min(1.0, std::abs(glm::dot(a, b)))) * 57.29577951308232;
  if (angle <= degrees) return testing::AssertionSuccess();
  return testing::AssertionFailure() << glm::to_string(got) << " is " << angle << " degrees from "
                                     << glm::to_string(want);
}

// ------------------------------------------------------------------------------------------------
// Constants

static_assert(speed_factor == 3.6128316f && speed_factor != 3.6f);
// Exact comparisons at compile time, so changing one of these constants breaks the build and not
// just a test.
static_assert(pi == 3.1415927f);
static_assert(largest_float == std::numeric_limits<float>::max());
static_assert(deg2rad == 0.017453292f);
static_assert(rad2deg == 57.29578f);

// ------------------------------------------------------------------------------------------------
// Scalars

TEST(MathScalar, ClampedInterpolation) {
  // `lerp` and `unclamped` are the wanted results of the two functions for the same input: t = 2
  // on 0 to 10 gives 10 with clamping and 20 without.
  struct Case {
    float a, b, t, lerp, unclamped;
  };
  for (const Case& c : std::vector<Case>{{0, 10, 0.5f, 5, 5},
                                         {0, 10, -1, 0, -10},
                                         {0, 10, 2, 10, 20},
                                         {10, 0, 0.25f, 7.5f, 7.5f},
                                         {-4, 4, 1, 4, 4}}) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
    EXPECT_FLOAT_EQ(lerp(c.a, c.b, c.t), c.lerp);
    EXPECT_FLOAT_EQ(lerp_unclamped(c.a, c.b, c.t), c.unclamped);
  }
  EXPECT_EQ(clamp01(-0.5f), 0.0f);
  EXPECT_EQ(clamp01(0.5f), 0.5f);
  EXPECT_EQ(clamp01(1.5f), 1.0f);
  EXPECT_FLOAT_EQ(inverse_lerp(10, 20, 15), 0.5f);
  // The result is clamped too: 30 lies at 2 in the range from 10 to 20 and gives 1.
  EXPECT_FLOAT_EQ(inverse_lerp(10, 20, 30), 1.0f);
  // A falling range works, since both differences change sign: (15 - 20) / (10 - 20) = 0.5.
  EXPECT_FLOAT_EQ(inverse_lerp(20, 10, 15), 0.5f);
  // An empty range has no position to report and gives 0, where a plain division would be by zero.
  EXPECT_EQ(inverse_lerp(5, 5, 7), 0.0f);
}

// The result is never negative, unlike that of std::fmod, which keeps the sign of its first
// argument: -10 over 360 gives 350 and -0.5 over 2 gives 1.5. Whole multiples give 0, not the
// length.
TEST(MathScalar, Repeat) {
  struct Case {
    float t, length, want;
  };
  for (const Case& c : std::vector<Case>{{370, 360, 10},
                                         {-10, 360, 350},
                                         {0, 360, 0},
                                         {720, 360, 0},
                                         {-720, 360, 0},
                                         {5.5f, 2, 1.5f},
                                         {-0.5f, 2, 1.5f}}) {
    SCOPED_TRACE(testing::Message() << c.t << " " << c.length);
    EXPECT_FLOAT_EQ(repeat(c.t, c.length), c.want);
  }
  // Near 360 neighbouring floats are about 3e-5 apart, so 360 - 1e-8 rounds to 360 itself. Code
  // that indexes with the result must allow for that.
  EXPECT_LE(repeat(-1e-8f, 360), 360.0f);  // rounding may give `length`, never more
}

// delta_angle gives the shortest signed turn, whatever number of full circles the inputs contain:
// from 720 to -1 is -721, which is the same as -1.
TEST(MathScalar, AnglesAcrossZero) {
  struct Delta {
    float current, target, want;
  };
  for (const Delta& c : std::vector<Delta>{{350, 10, 20},
                                           {10, 350, -20},
                                           {0, 180, 180},
                                           {180, 0, 180},  // (−180, 180]: the half turn is +180
                                           {0, 181, -179},
                                           {0, 540, 180},
                                           {-10, 10, 20},
                                           {0, 360, 0},
                                           {359.9f, 0.1f, 0.2f},
                                           {720, -1, -1}}) {
    SCOPED_TRACE(testing::Message() << "delta_angle " << c.current << " " << c.target);
    EXPECT_NEAR(delta_angle(c.current, c.target), c.want, 1e-4f);
  }
  // lerp_angle is `a` plus the clamped t times the shortest turn. From 0 to 270 that turn is -90,
  // so halfway is -45, not 135.
  struct Lerp {
    float a, b, t, want;
  };
  for (const Lerp& c : std::vector<Lerp>{{350, 10, 0.5f, 360},  // not wrapped afterwards
                                         {10, 350, 0.5f, 0},
                                         {0, 270, 0.5f, -45},
                                         {0, 90, 2, 90},
                                         {0, 90, -1, 0},
                                         {359, 1, 0.25f, 359.5f},
                                         {90, 270, 0.5f, 180}}) {
    SCOPED_TRACE(testing::Message() << "lerp_angle " << c.a << " " << c.b << " " << c.t);
    EXPECT_NEAR(lerp_angle(c.a, c.b, c.t), c.want, 1e-4f);
  }
  // Steps also go the short way, through 360 from 350. The 30 degree step is longer than the 20
  // that are left, so the next line gets the target as given, 10 and not 370.
  EXPECT_FLOAT_EQ(move_towards_angle(350, 10, 5), 355);
  EXPECT_FLOAT_EQ(move_towards_angle(350, 10, 30), 10);
  EXPECT_FLOAT_EQ(move_towards_angle(10, 350, 5), 5);
}

// move_towards stops at the target when the step would pass it: from 0 to 2 with a step of 3 gives
// 2.
TEST(MathScalar, MoveTowardsSignApproximately) {
  EXPECT_EQ(move_towards(0, 10, 3), 3);
  EXPECT_EQ(move_towards(0, -10, 3), -3);
  EXPECT_EQ(move_towards(0, 2, 3), 2);
  EXPECT_EQ(move_towards(0, 2, -1), -1);  // negative step moves away
  // Zero of either sign counts as positive, so sign never returns 0 and can be used as a direction
  // factor.
  EXPECT_EQ(sign(0.0f), 1.0f);
  EXPECT_EQ(sign(-0.0f), 1.0f);
  EXPECT_EQ(sign(2.0f), 1.0f);
  EXPECT_EQ(sign(-1e-30f), -1.0f);
  // The tolerance grows with the size of the values: a difference of 0.5 is accepted at a million,
  // while 1e-5 is too much at 1. Near zero it is so small that 1e-30 still differs from 0.
  EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(approximately(1.0f, 1.00001f));
  EXPECT_TRUE(approximately(0.0f, 0.0f));
  EXPECT_FALSE(approximately(0.0f, 1e-30f));
  EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
}

// smooth_damp keeps its state in the velocity that the caller passes by reference, so the same
// variable must be handed in at each step of one motion.
TEST(MathScalar, SmoothDampConvergesWithoutOvershoot) {
  struct Case {
    float start, target, velocity, smooth_time, dt;
  };
  for (const Case& c : std::vector<Case>{{0, 10, 0, 0.3f, 0.02f},
                                         {10, -5, 0, 0.1f, 1.0f / 60},
                                         {0, 10, 100, 0.3f, 0.02f},  // flung at the target
                                         {0, 1, 0, 1e-6f, 0.02f},    // smooth time floored at 1e-4
                                         {0, 10, 0, 0.5f, 0.5f}}) {  // huge step
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " v " << c.velocity);
    float x = c.start, v = c.velocity;
    // Lets the same two inequalities serve both ways. From 10 down to -5 it is -1, which turns a
    // falling step into a positive one.
    const float direction = sign(c.target - c.start);
    // Enough time to settle: 500 steps of 0.02 s are 10 s, over 30 times the smooth time of 0.3 s.
    for (int i = 0; i < 500; ++i) {
      const float next = smooth_damp(x, c.target, v, c.smooth_time, inf, c.dt);
      ASSERT_GE((next - x) * direction, 0.0f) << "step " << i;         // monotonic
      ASSERT_LE((next - c.target) * direction, 0.0f) << "step " << i;  // never past
      x = next;
    }
    EXPECT_NEAR(x, c.target, 1e-4f);
    EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(MathScalar, SmoothDampRespectsMaxSpeed) {
  struct Case {
    float max_speed, smooth_time, dt;
  };
  for (const Case& c : std::vector<Case>{{5, 0.3f, 0.02f}, {1, 1.0f, 1.0f / 60}, {20, 0.2f, 0.02f}}) {
    SCOPED_TRACE(testing::Message() << "max speed " << c.max_speed);
    float x = 0, v = 0, fastest = 0;
    // The step limit ends runs that cannot arrive: at speed 1, 2000 steps of 1/60 s cover at most
    // about 33 of the 100 units. That is still long enough to reach full speed.
    for (int i = 0; i < 2000 && x < 100; ++i) {
      const float next = smooth_damp(x, 100, v, c.smooth_time, c.max_speed, c.dt);
      // Speed is measured from the change in position and not read from v, so the test holds the
      // actual motion to the limit.
      fastest = std::max(fastest, (next - x) / c.dt);
      x = next;
    }
    // The extra 0.1 % is for rounding when the speed is recovered from position differences.
    EXPECT_LE(fastest, c.max_speed * 1.001f);
    EXPECT_GE(fastest, c.max_speed * 0.9f);  // it is the limit that holds it back
  }
  // The largest float works as "no limit".
  for (float smooth_time : {0.3f, 5.0f}) {
    // 5 times largest_float overflows to infinity and 0.3 times it does not, so the two smooth
    // times cover both outcomes of that product. Each call writes to its velocity, hence one
    // variable for each.
    float v1 = 0, v2 = 0;
    EXPECT_EQ(smooth_damp(0, 1e6f, v1, smooth_time, largest_float, 0.02f),
              smooth_damp(0, 1e6f, v2, smooth_time, inf, 0.02f));
    EXPECT_EQ(v1, v2);
  }
}

// Velocity is both an input and an output here, so each block sets it again before the call.
// Arriving must clear it in either direction, or the value would drift off the target in the next
// step.
TEST(MathScalar, SmoothDampEdgeCases) {
  float v = 3;
  EXPECT_EQ(smooth_damp(5, 5, v, 0.3f, inf, 0.02f), 5);  // on the target: stays, stops
  EXPECT_EQ(v, 0);
  v = -3;
  EXPECT_EQ(smooth_damp(5, 5, v, 0.3f, inf, 0.02f), 5);
  EXPECT_EQ(v, 0);
  v = 2;
  EXPECT_EQ(smooth_damp(1, 5, v, 0.3f, inf, 0.0f), 1);  // no time, no motion
  EXPECT_EQ(v, 2);
  // On the target with no time passing, a velocity worked out as distance over time would be 0 /
  // 0. The comparison with 0 below would fail on that NaN.
  v = 0;
  EXPECT_EQ(smooth_damp(5, 5, v, 0.3f, inf, 0.0f), 5);
  EXPECT_EQ(v, 0);
}

// ------------------------------------------------------------------------------------------------
// Vectors

TEST(MathVector, NormalizedNearZero) {
  // Vectors up to a length of 1e-5 become zero instead of a unit vector made of rounding noise.
  // The length of the whole vector decides: three components of 1e-6 make about 1.7e-6. Callers
  // must therefore expect a zero result, not only unit length.
  struct Case {
    glm::vec3 v, want;
  };
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, {0, 0, 0}},
                                         {{1e-5f, 0, 0}, {0, 0, 0}},  // length <= 1e-5 → zero
                                         {{0, 0.99e-5f, 0}, {0, 0, 0}},
                                         {{1e-6f, 1e-6f, 1e-6f}, {0, 0, 0}},
                                         {{0, 1.01e-5f, 0}, {0, 1, 0}},
                                         {{2e-5f, 0, 0}, {1, 0, 0}},
                                         {{3, 4, 0}, {0.6f, 0.8f, 0}},
                                         {{0, 0, -7}, {0, 0, -1}}}) {
    SCOPED_TRACE(glm::to_string(c.v));
    EXPECT_TRUE(vec_near(normalized(c.v), c.want, 1e-6f));
  }
}

// The squared distance is held against 1e-10, which bounds the whole vector: components that
// differ by 0.6e-5 pass one at a time, but three of them together do not. Being a threshold it is
// not transitive, so two vectors equal to a third may differ from each other.
TEST(MathVector, EqualityThreshold) {
  struct Case {
    glm::vec3 a, b;
    bool equal;
  };
  for (const Case& c : std::vector<Case>{{{1, 2, 3}, {1, 2, 3}, true},
                                         {{0, 0, 0}, {0.9e-5f, 0, 0}, true},               // 8.1e-11 < 1e-10
                                         {{0, 0, 0}, {1.1e-5f, 0, 0}, false},              // 1.21e-10
                                         {{0, 0, 0}, {0.6e-5f, 0.6e-5f, 0.6e-5f}, false},  // 1.08e-10
                                         {{5, 5, 5}, {5, 5, 5.000005f}, true},
                                         {{5, 5, 5}, {5, 5, 5.00002f}, false}}) {
    SCOPED_TRACE(glm::to_string(c.a) + " " + glm::to_string(c.b));
    EXPECT_EQ(vectors_equal(c.a, c.b), c.equal);
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(vectors_equal(c.b, c.a), c.equal);
  }
}

TEST(MathVector, PlainAndSquaredDistances) {
  // The difference is (3, 4, 0), hence 5 and 25.
  EXPECT_FLOAT_EQ(distance({1, 2, 3}, {4, 6, 3}), 5);
  EXPECT_FLOAT_EQ(distance_squared({1, 2, 3}, {4, 6, 3}), 25);
  // The vector versions treat t like the scalar ones: 2 is clamped to 1 here, and carried past the
  // end in the next line.
  EXPECT_TRUE(vec_near(lerp(glm::vec3(0), glm::vec3(10, 0, -10), 2), {10, 0, -10}));
  EXPECT_TRUE(vec_near(lerp_unclamped(glm::vec3(0), glm::vec3(10, 0, -10), 2), {20, 0, -20}));
}

// If the product of the lengths is below 1e-15 there is no usable direction, and the angle is 0.
// It is the product that counts, so a tiny vector is still measured against a long one.
TEST(MathVector, AngleBetweenThresholds) {
  struct Case {
    glm::vec3 a, b;
    float degrees;
  };
  // Two rows need more than float precision or range. 1e20 squared is 1e40, above the largest
  // float of about 3.4e38. In the last row the cosine is only 5e-9 below 1, which a float cannot
  // show, so the angle would come out as 0.
  for (const Case& c : std::vector<Case>{{X, Y, 90},
                                         {X, X, 0},
                                         {X, -X, 180},
                                         {{1, 0, 0}, {1, 1, 0}, 45},
                                         {{2, 0, 0}, {0, 0, 5}, 90},
                                         {{0, 0, 0}, X, 0},
                                         {{1e-8f, 0, 0}, {0, 1e-8f, 0}, 0},   // sqrt(1e-32) < 1e-15
                                         {{1, 0, 0}, {0, 1e-16f, 0}, 0},      // 1e-16
                                         {{1e-7f, 0, 0}, {0, 1e-7f, 0}, 90},  // 1e-14
                                         {{1, 0, 0}, {0, 1e-14f, 0}, 90},
                                         {{1e20f, 0, 0}, {0, 1e20f, 0}, 90},  // no overflow
                                         {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f}}) {
    SCOPED_TRACE(glm::to_string(c.a) + " " + glm::to_string(c.b));
    EXPECT_NEAR(angle_between(c.a, c.b), c.degrees, 1e-4f);
  }
  // Positive about +Y turns +Z toward +X (right).
  EXPECT_NEAR(signed_angle(Z, X, Y), 90, 1e-4f);
  // The order matters: the turn goes from the first vector to the second, and its sign is taken
  // about the third.
  EXPECT_NEAR(signed_angle(Z, -X, Y), -90, 1e-4f);
  EXPECT_NEAR(signed_angle(Z, Z, Y), 0, 1e-4f);
  // A half turn is the same in both directions and is reported as +180, as in delta_angle.
  EXPECT_NEAR(signed_angle(Z, -Z, Y), 180, 1e-4f);
}

TEST(MathVector, ProjectClampMove) {
  // The normal need not have unit length: with (0, 5, 0) just the y component is removed. A zero
  // normal defines no plane and leaves the vector as it was.
  EXPECT_TRUE(vec_near(project_on_plane({1, 2, 3}, {0, 5, 0}), {1, 0, 3}));
  EXPECT_TRUE(vec_near(project_on_plane({1, 2, 3}, {0, 0, 0}), {1, 2, 3}));
  // Length 5 is cut to 2.5, so each component is halved and the direction stays. A vector already
  // short enough is returned unchanged.
  EXPECT_TRUE(vec_near(clamp_magnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
  EXPECT_TRUE(vec_near(clamp_magnitude({3, 4, 0}, 10), {3, 4, 0}));
  EXPECT_TRUE(vec_near(move_towards(glm::vec3(0), glm::vec3(0, 0, 10), 3), {0, 0, 3}));
  EXPECT_TRUE(vec_near(move_towards(glm::vec3(0), glm::vec3(0, 0, 10), 30), {0, 0, 10}));
  // Start and target coincide, so there is no direction to move in; the result must be the target
  // and not a division by a zero distance.
  EXPECT_TRUE(vec_near(move_towards(glm::vec3(1), glm::vec3(1), 0), glm::vec3(1)));
}

TEST(MathVector, RotateTowardsCapsAngleAndLength) {
  struct Case {
    glm::vec3 current, target;
    // Two separate limits for one call: the largest turn, and the largest change in length. A
    // magnitude of 0 keeps the length whatever the target's length is.
    float radians, magnitude;
    glm::vec3 want;
  };
  // The parts of a unit vector turned by 0.1 rad: sin along the direction it turns to, cos along
  // the one it leaves.
  const float s = std::sin(0.1f), c1 = std::cos(0.1f);
  // Turn and length are handled independently: from Z to 3X with a wide angle and 0.5 the
  // direction arrives, but the length only goes from 1 to 1.5. A near-zero vector on either side
  // has no direction, so the move is a straight line, as in the last row, from 1 to 0.75.
  for (const Case& c :
       std::vector<Case>{{Z, X, 0.1f, 0, {s, 0, c1}},        // turns right by 0.1 rad, keeps length
                         {Z, X, 10, 0, X},                   // within reach: the target direction
                         {Z, 3.0f * X, 10, 0.5f, 1.5f * X},  // length changes by at most 0.5
                         {Z, 3.0f * X, 10, 5, 3.0f * X},     // reaches the target
                         {2.0f * Z, X, 0.1f, 0, {2 * s, 0, 2 * c1}},
                         {Z, -Z, 0.1f, 0, {s, 0, c1}},  // opposite: about +Y
                         {Y, -Y, 0.1f, 0, {0, c1, s}},  // vertical opposite: about +X
                         {Z, Z, 0.1f, 0, Z},
                         {glm::vec3(0), X, 0.1f, 0.5f, {0.5f, 0, 0}},  // zero: moves as a point
                         {Z, {0, 0, 1e-6f}, 0.1f, 0.25f, {0, 0, 0.75f}}}) {
    SCOPED_TRACE(glm::to_string(c.current) + " -> " + glm::to_string(c.target));
    EXPECT_TRUE(vec_near(rotate_towards(c.current, c.target, c.radians, c.magnitude), c.want));
  }
  // Repeated small turns end exactly on the target direction.
  glm::vec3 v(0, 0, 5);
  // The way is 135 degrees, about 2.36 rad, so 24 steps of 0.1 reach it and the remaining ones
  // must stay there. The length of 5 is kept; dividing by sqrt(2) below normalizes (-1, 0, -1).
  for (int i = 0; i < 40; ++i) v = rotate_towards(v, {-1, 0, -1}, 0.1f, 0);
  EXPECT_TRUE(vec_near(v, glm::vec3(-1, 0, -1) * (5.0f / std::sqrt(2.0f))));
}

// The direction turns evenly along the arc while the length is interpolated on its own: halfway
// from 2X to 4Z the direction is at 45 degrees and the length is 3. From a zero vector there is no
// arc, so a quarter of the way to 4Z is simply Z.
TEST(MathVector, SlerpLerpsLengths) {
  // Sine and cosine of 45 degrees.
  const float h = std::sqrt(0.5f);
  struct Case {
    glm::vec3 a, b;
    float t;
    glm::vec3 want;
  };
  for (const Case& c : std::vector<Case>{{2.0f * X, 4.0f * Z, 0.5f, 3.0f * glm::vec3(h, 0, h)},
                                         {2.0f * X, 4.0f * Z, 0, 2.0f * X},
                                         {2.0f * X, 4.0f * Z, 1, 4.0f * Z},
                                         {2.0f * X, 4.0f * Z, -1, 2.0f * X},  // t clamped
                                         {2.0f * X, 4.0f * Z, 2, 4.0f * Z},
                                         {X, 3.0f * X, 0.5f, 2.0f * X},
                                         {Z, -3.0f * Z, 0.5f, 2.0f * X},  // opposite: about +Y
                                         {glm::vec3(0), 4.0f * Z, 0.25f, Z}}) {
    SCOPED_TRACE(glm::to_string(c.a) + " " + glm::to_string(c.b) + " " + std::to_string(c.t));
    EXPECT_TRUE(vec_near(slerp_vectors(c.a, c.b, c.t), c.want));
  }
  // Along the arc the length goes linearly from |a| to |b|.
  for (float t = 0; t <= 1; t += 0.125f)
    EXPECT_NEAR(glm::length(slerp_vectors(2.0f * X, 4.0f * Y, t)), 2 + 2 * t, 1e-5f);
}

TEST(MathVector, SmoothDampConvergesWithoutOvershoot) {
  const glm::vec3 target(10, -4, 3);
  glm::vec3 x(0), v(0);
  float fastest = 0;
  for (int i = 0; i < 1000; ++i) {
    // The speed limit of 4 applies to the length of the step, not to each component. The way is
    // about 11.2 long, so the limit is reached before the motion slows down.
    const glm::vec3 next = smooth_damp(x, target, v, 0.3f, 4.0f, 0.02f);
    fastest = std::max(fastest, glm::length(next - x) / 0.02f);
    // In three dimensions "past" means beyond the plane through the target at right angles to the
    // line from x. The product is positive only if the step crossed that plane.
    ASSERT_LE(glm::dot(next - target, target - x), 0.0f) << "step " << i;  // never past
    x = next;
  }
  EXPECT_TRUE(vec_near(x, target, 1e-4f));
  EXPECT_LE(fastest, 4.0f * 1.001f);
  EXPECT_GE(fastest, 4.0f * 0.9f);

  v = glm::vec3(0, 50, 0);  // on the target with a velocity: stays and stops
  EXPECT_TRUE(vec_near(smooth_damp(target, target, v, 0.3f, inf, 0.02f), target, 0));
  EXPECT_TRUE(vec_near(v, glm::vec3(0), 0));
}

// ------------------------------------------------------------------------------------------------
// Rotations

TEST(MathRotation, AxisConventions) {
  // `in` is the vector before the turn and `out` the one after it. The angle is in degrees, and
  // swapping its sign reverses the turn.
  struct Case {
    glm::vec3 axis;
    float degrees;
    glm::vec3 in, out;
  };
  for (const Case& c : std::vector<Case>{{Y, 90, Z, X},  // positive yaw turns right
                                         {Y, 90, X, -Z},
                                         {X, 90, Z, -Y},  // positive pitch lowers the nose
                                         {X, 90, Y, Z},
                                         {Z, 90, X, Y},  // positive roll raises the right side
                                         {Z, 90, Y, -X},
                                         {Y, -90, Z, -X},
                                         {{0, 2, 0}, 90, Z, X}}) {  // any axis length
    SCOPED_TRACE(testing::Message() << glm::to_string(c.axis) << " " << c.degrees);
    EXPECT_TRUE(vec_near(angle_axis(c.degrees, c.axis) * c.in, c.out));
  }
  EXPECT_TRUE(vec_near(forward(identity), Z));
  EXPECT_TRUE(vec_near(right(identity), X));
  EXPECT_TRUE(vec_near(up(identity), Y));
  // Only the sign matters in these three lines. They tie positive yaw, pitch and roll to what is
  // seen on a vehicle.
  EXPECT_GT(forward(from_euler({0, 30, 0})).x, 0.0f);  // steering right
  EXPECT_LT(forward(from_euler({30, 0, 0})).y, 0.0f);  // nose down
  EXPECT_GT(right(from_euler({0, 0, 30})).y, 0.0f);    // leaning left
  // A zero axis gives no direction to turn about, so the angle is ignored and the identity comes
  // back exactly.
  EXPECT_TRUE(rotation_near(angle_axis(45, glm::vec3(0)), identity, 0));
}

// Pitch reads back within 90 degrees of level, as 0 to 90 or 270 to 360. An input beyond that,
// such as 120, returns as 60 with yaw and roll both turned by 180. Code must not expect to get
// back the angles it stored, only the same rotation.
TEST(MathRotation, EulerReadBackIsIn0To360) {
  struct Case {
    glm::vec3 in, want;
  };
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, {0, 0, 0}},
                                         {{0, 90, 0}, {0, 90, 0}},
                                         {{0, -90, 0}, {0, 270, 0}},
                                         {{0, 180, 0}, {0, 180, 0}},
                                         {{0, -180, 0}, {0, 180, 0}},
                                         {{0, 359.9f, 0}, {0, 359.9f, 0}},
                                         {{0, -0.1f, 0}, {0, 359.9f, 0}},
                                         {{0, 360, 0}, {0, 0, 0}},
                                         {{0, 720.5f, 0}, {0, 0.5f, 0}},
                                         {{-10, 0, 0}, {350, 0, 0}},
                                         {{0, 0, -45}, {0, 0, 315}},
                                         {{90, 0, 0}, {90, 0, 0}},
                                         {{-90, 0, 0}, {270, 0, 0}},
                                         {{90, 30, 0}, {90, 30, 0}},
                                         {{-90, -30, 0}, {270, 330, 0}},
                                         {{30, 45, 60}, {30, 45, 60}},
                                         {{-30, -45, -60}, {330, 315, 300}},
                                         {{120, 0, 0}, {60, 180, 180}},  // same rotation, pitch folded
                                         {{0, 0, 180}, {0, 0, 180}}}) {
    SCOPED_TRACE(glm::to_string(c.in));
    const glm::vec3 back = to_euler(from_euler(c.in));
    EXPECT_TRUE(euler_near(back, c.want));
    // The angles may differ from the input, so the rotation they describe is checked as well.
    EXPECT_TRUE(rotation_near(from_euler(back), from_euler(c.in)));
  }
  // At ±90 pitch roll comes back as 0 and yaw takes the turn about the vertical.
  EXPECT_TRUE(euler_near(to_euler(from_euler({90, 30, 20})), {90, 10, 0}));
  // Straight up or down, yaw and roll turn about the same vertical axis and only their combination
  // is known: the difference at 90, 30 - 20 = 10, and the sum at -90, 30 + 20 = 50.
  EXPECT_TRUE(euler_near(to_euler(from_euler({-90, 30, 20})), {270, 50, 0}));
  // −0 components come back as +0.
  const glm::vec3 zero = to_euler(identity);
  // The sign bit is read because -0 compares equal to 0 and would pass the other checks unseen.
  EXPECT_FALSE(std::signbit(zero.x) || std::signbit(zero.y) || std::signbit(zero.z));
}

TEST(MathRotation, EulerRoundTrip) {
  // Values crowd around 90 on both sides, because that is where the read-back has to stop
  // separating yaw from roll and precision is lowest.
  const std::vector<float> pitches{-135, -90.0001f, -90, -89.9999f, -89.99f,  -45, -1e-4f,   0,
                                   10,   45,        89,  89.99f,    89.9999f, 90,  90.0001f, 179.5f};
  const std::vector<float> others{-400, -180, -90, -0.001f, 0, 13, 90, 179.99f, 180, 271, 359.9f};
  for (float p : pitches)
    for (float y : others)
      for (float r : others) {
        SCOPED_TRACE(testing::Message() << p << " " << y << " " << r);
        const glm::quat q = from_euler({p, y, r});
        const glm::vec3 e = to_euler(q);
        // Compared with itself, so only the range check can fail.
        ASSERT_TRUE(euler_near(e, e, 0)) << "components in [0, 360)";
        // Compares rotations and not angles: close to 90 pitch, quite different yaw and roll
        // values describe almost the same rotation.
        ASSERT_TRUE(rotation_near(from_euler(e), q, 1e-3));
        ASSERT_TRUE(rotations_equal(from_euler(e), q));
      }
  // Euler angles that are already canonical come back unchanged.
  for (glm::vec3 e : std::vector<glm::vec3>{{10, 20, 30}, {350, 359, 1}, {89, 200, 300}, {271, 0.5f, 180}})
    EXPECT_TRUE(euler_near(to_euler(from_euler(e)), e, 1e-3f)) << glm::to_string(e);
}

TEST(MathRotation, CompositionIsRollThenPitchThenYaw) {
  struct Case {
    glm::vec3 euler, local, want;
  };
  for (const Case& c :
       std::vector<Case>{{{90, 90, 0}, Z, -Y},  // pitched down first, so the yaw cannot move the nose
                         {{90, 0, 90}, X, Z},   // rolled first: right goes up, then the pitch tips it forward
                         {{0, 90, 90}, X, Y},   // rolled right side up; the yaw then leaves it up
                         {{0, 90, 90}, Y, Z},   // the roll moved up to −X, the yaw turns −X to +Z
                         {{45, 90, 0}, Z, glm::normalize(glm::vec3(1, -1, 0))}}) {
    SCOPED_TRACE(glm::to_string(c.euler) + " " + glm::to_string(c.local));
    EXPECT_TRUE(vec_near(from_euler(c.euler) * c.local, c.want));
  }
  for (glm::vec3 e : std::vector<glm::vec3>{{10, 20, 30}, {-70, 135, 260}, {90, 45, -45}}) {
    // The rightmost factor acts on a vector first, so this reads as roll, then pitch, then yaw.
    // Swapping factors gives another rotation as soon as two angles are non-zero.
    const glm::quat composed = angle_axis(e.y, Y) * angle_axis(e.x, X) * angle_axis(e.z, Z);
    EXPECT_TRUE(rotation_near(from_euler(e), composed, 1e-4)) << glm::to_string(e);
  }
}

TEST(MathRotation, LookRotation) {
  const float h = std::sqrt(0.5f);
  struct Case {
    // Forward is met exactly; `up` is only a hint. The part of it along forward is removed, so
    // `want_up` is at right angles to `want_forward`: looking 45 degrees down with Y as the hint
    // gives (0, h, h).
    glm::vec3 forward, up, want_forward, want_up;
  };
  for (const Case& c : std::vector<Case>{{Z, Y, Z, Y},
                                         {X, Y, X, Y},
                                         {-Z, Y, -Z, Y},
                                         {{1, 0, 1}, Y, {h, 0, h}, Y},
                                         {{0, -1, 1}, Y, {0, -h, h}, {0, h, h}},  // nose down 45
                                         {Z, {1, 1, 0}, Z, {h, h, 0}},  // up tilted to +X: right side down
                                         {{2, 0, 0}, {0, 5, 0}, X, Y},  // lengths do not matter
                                         {Z, {0, 1, 1}, Z, Y},          // up is made perpendicular to forward
                                         {Y, Y, Y, -Z},  // parallel: from_to_rotation(+Z, forward)
                                         {-Y, Y, -Y, Z},
                                         {Z, Z, Z, Y},
                                         {-Z, Z, -Z, Y},
                                         {X, glm::vec3(0), X, Y}}) {  // zero up: same fallback
    SCOPED_TRACE(glm::to_string(c.forward) + " " + glm::to_string(c.up));
    const glm::quat q = look_rotation(c.forward, c.up);
    // Inputs of any length must give a unit quaternion.
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    EXPECT_TRUE(vec_near(forward(q), c.want_forward));
    EXPECT_TRUE(vec_near(up(q), c.want_up));
  }
  EXPECT_TRUE(euler_near(to_euler(look_rotation({1, 0, 1})), {0, 45, 0}));
  // Tilting up toward +X lowers the right side, which is negative roll: -45, read back as 315.
  EXPECT_TRUE(euler_near(to_euler(look_rotation({0, 0, 1}, {1, 1, 0})), {0, 0, 315}));
  // Positive pitch lowers the nose, so looking straight up is -90, read back as 270.
  EXPECT_TRUE(euler_near(to_euler(look_rotation(Y)), {270, 0, 0}));
  EXPECT_TRUE(euler_near(to_euler(look_rotation(-Y)), {90, 0, 0}));
  // Without a direction to look in, the result is exactly the identity.
  EXPECT_TRUE(rotation_near(look_rotation(glm::vec3(0)), identity, 0));
  // Not quite parallel to the default up: the sideways direction found from the two is only about
  // 1e-7 long, and normalizing it must not produce NaN or turn the view away from Y.
  const glm::quat nearly = look_rotation({1e-7f, 1, 0});
  EXPECT_TRUE(finite(nearly));
  EXPECT_TRUE(vec_near(forward(nearly), Y));
}

TEST(MathRotation, FromToRotation) {
  struct Case {
    // Many rotations take `from` to `to`, differing by a twist about `to`. Checking where up ends
    // fixes which one is meant: the direct turn without any twist. For opposite vectors the axis
    // is a free choice, pinned by these rows.
    glm::vec3 from, to, up_after;
  };
  for (const Case& c : std::vector<Case>{{Z, X, Y},
                                         {Z, Z, Y},
                                         {Z, -Z, Y},  // opposite horizontal: a half turn about +Y
                                         {X, -X, Y},
                                         {{1, 0, 1}, {-1, 0, -1}, Y},
                                         {Y, -Y, -Y},  // opposite vertical: about +X
                                         {{0, 0, 3}, {0, -2, 2}, glm::normalize(glm::vec3(0, 1, 1))}}) {
    SCOPED_TRACE(glm::to_string(c.from) + " -> " + glm::to_string(c.to));
    const glm::quat q = from_to_rotation(c.from, c.to);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    // Only directions are matched, so both sides are normalized.
    EXPECT_TRUE(vec_near(q * glm::normalize(c.from), glm::normalize(c.to)));
    EXPECT_TRUE(vec_near(up(q), c.up_after));
  }
  EXPECT_TRUE(rotation_near(from_to_rotation(Z, X), from_euler({0, 90, 0}), 1e-4));
  EXPECT_TRUE(rotation_near(from_to_rotation(glm::vec3(0), X), identity, 0));
}

TEST(MathRotation, EqualityAndAngleThresholds) {
  // cos(θ/2) > 0.999999 ⇔ θ < 0.162°.
  struct Case {
    glm::quat a, b;
    bool equal;
    // Angles below the equality threshold are reported as 0, not as their small value: 0.15 gives
    // 0, while 0.2 is measured.
    float degrees;
  };
  const glm::quat yaw90 = angle_axis(90, Y);
  // q and -q describe the same rotation and must be equal. 270 about an axis is 90 the other way.
  // A zero quaternion has a dot product of 0 with anything, which comes out as half a turn: 2 *
  // acos(0) = 180.
  for (const Case& c : std::vector<Case>{{identity, identity, true, 0},
                                         {identity, angle_axis(0.1f, Y), true, 0},
                                         {identity, angle_axis(0.15f, X), true, 0},
                                         {identity, angle_axis(0.2f, Y), false, 0.2f},
                                         {identity, angle_axis(1, Z), false, 1},
                                         {identity, yaw90, false, 90},
                                         {identity, angle_axis(180, Y), false, 180},
                                         {identity, angle_axis(270, Y), false, 90},  // the shorter way
                                         {yaw90, -yaw90, true, 0},                   // q and −q
                                         {yaw90, angle_axis(-90, Y), false, 180},
                                         {zero_quat, identity, false, 180}}) {
    SCOPED_TRACE(glm::to_string(c.a) + " " + glm::to_string(c.b));
    EXPECT_EQ(rotations_equal(c.a, c.b), c.equal);
    EXPECT_NEAR(angle_between(c.a, c.b), c.degrees, 0.01f);
    // The tolerance above would accept a small remainder; rotations that count as equal must give
    // exactly 0, so that callers can test for it.
    if (c.degrees == 0) {
      EXPECT_EQ(angle_between(c.a, c.b), 0.0f);
    }
  }
}

TEST(MathRotation, SlerpAndRotateTowards) {
  const glm::quat yaw90 = angle_axis(90, Y);
  EXPECT_TRUE(rotation_near(slerp(identity, yaw90, 0.5f), angle_axis(45, Y), 1e-4));
  EXPECT_TRUE(rotation_near(slerp(identity, yaw90, 2), yaw90, 1e-4));  // clamped
  EXPECT_TRUE(rotation_near(slerp(identity, yaw90, -1), identity, 1e-4));
  // Without clamping, t = 2 continues the same turn past its end, from 90 to 180.
  EXPECT_TRUE(rotation_near(slerp_unclamped(identity, yaw90, 2), angle_axis(180, Y), 1e-3));
  EXPECT_TRUE(rotation_near(slerp(identity, -yaw90, 0.5f), angle_axis(45, Y), 1e-4));  // shorter arc
  // The second input has length 2; the result is normalized all the same.
  EXPECT_NEAR(glm::length(slerp(identity, 2.0f * yaw90, 0.3f)), 1.0f, 1e-6f);

  struct Case {
    glm::quat from, to;
    // `want_angle_from_start` is the smaller of the limit and the whole angle: a limit of 500 on a
    // 90 degree turn gives 90.
    float max_degrees, want_angle_from_start;
  };
  for (const Case& c : std::vector<Case>{{identity, yaw90, 10, 10},
                                         {identity, yaw90, 90, 90},
                                         {identity, yaw90, 500, 90},
                                         {identity, yaw90, 0, 0},
                                         {identity, from_euler({30, 60, 90}), 5, 5},
                                         {yaw90, identity, 30, 30}}) {
    SCOPED_TRACE(c.max_degrees);
    const glm::quat r = rotate_towards(c.from, c.to, c.max_degrees);
    EXPECT_NEAR(angle_between(c.from, r), c.want_angle_from_start, 0.01f);
    const float total = angle_between(c.from, c.to);  // on the arc from `from` to `to`
    // The two partial angles must add up to the total. Off the shortest arc their sum would be
    // larger, so this also catches a turn about a wrong axis.
    EXPECT_NEAR(angle_between(r, c.to), total - c.want_angle_from_start, 0.01f);
  }
  EXPECT_TRUE(euler_near(to_euler(rotate_towards(identity, yaw90, 10)), {0, 10, 0}));
  // Compared without tolerance: once the limit covers the remaining angle, `to` itself is
  // returned, so a caller may test for arrival with ==.
  EXPECT_EQ(rotate_towards(identity, yaw90, 90.5f), yaw90);  // within reach: exactly `to`
}

TEST(MathRotation, ZeroQuaternionIsStorableAndHarmless) {
  const glm::quat q = zero_quat;  // a legal stored value ("oldrot" before the first write)
  EXPECT_TRUE(euler_near(to_euler(q), {0, 0, 0}, 0));
  EXPECT_TRUE(finite(forward(q)));
  EXPECT_TRUE(finite(right(q)));
  EXPECT_TRUE(finite(up(q)));
  EXPECT_TRUE(std::isfinite(angle_between(q, identity)));
  EXPECT_TRUE(std::isfinite(angle_between(q, q)));
  // It is not treated as the identity here, although normalized() and to_euler turn it into one.
  EXPECT_FALSE(rotations_equal(q, identity));
  EXPECT_TRUE(rotation_near(normalized(q), identity, 0));
  // From here on only finite results are required, not particular values. A NaN would spread
  // through every later product, so none of these may divide by the zero length.
  EXPECT_TRUE(finite(slerp(q, angle_axis(90, Y), 0.5f)));
  EXPECT_TRUE(finite(slerp(q, q, 0.5f)));
  EXPECT_TRUE(finite(slerp_unclamped(q, identity, 3)));
  EXPECT_TRUE(finite(rotate_towards(q, angle_axis(90, Y), 10)));
  EXPECT_TRUE(finite(rotate_towards(angle_axis(90, Y), q, 10)));
  EXPECT_TRUE(finite(q * angle_axis(90, Y)));
}

}  // namespace
}  // namespace engine
