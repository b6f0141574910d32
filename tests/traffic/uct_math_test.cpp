// The kit's small math helpers.
#include "engine/math/rotation.h"
#include "engine/render/debug_draw.h"
#include "traffic/uct_math.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include <algorithm>
#include <vector>

namespace {

// Checks the squared distance, the scaling by pi and the edges of the wire cube. The distance
// table runs both argument orders, and the cube test records lines in a DebugDraw, then compares
// their ends with corners it works out itself.
struct DistanceCase {
  glm::vec3 a, b;
  float squared;
};

class Vector3Distance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(Vector3Distance, IsTheSquaredDistance) {
  EXPECT_FLOAT_EQ(UCTMath::CalculateVector3Distance(GetParam().a, GetParam().b), GetParam().squared);
  EXPECT_FLOAT_EQ(UCTMath::CalculateVector3Distance(GetParam().b, GetParam().a), GetParam().squared);
}

INSTANTIATE_TEST_SUITE_P(UCTMath, Vector3Distance,
                         ::testing::Values(DistanceCase{{0, 0, 0}, {3, 4, 0}, 25.0f},
                                           DistanceCase{{1, 2, 3}, {1, 2, 3}, 0.0f},
                                           DistanceCase{{-10, 0, 5}, {10, 0, -5}, 500.0f},
                                           DistanceCase{{0, 0, 0}, {0, 0.5f, 0}, 0.25f}));

TEST(UCTMath, PIScalesByPi) {
  EXPECT_FLOAT_EQ(UCTMath::PI(1.0f), 3.1415927f);
  EXPECT_FLOAT_EQ(UCTMath::PI(2.0f), 6.2831854f);
  EXPECT_FLOAT_EQ(UCTMath::PI(-0.5f), -1.5707964f);
  EXPECT_EQ(UCTMath::PI(0.0f), 0.0f);
}

TEST(UCTMath, WireCubeHasTwelveEdgesOnThePlacedCorners) {
  engine::DebugDraw draw;
  const glm::vec3 position{1, 2, 3}, scale{2, 4, 6};
  const glm::quat rotation = engine::from_euler({0, 90, 0});
  UCTMath::DrawAWireCube(draw, position, rotation, scale);

  ASSERT_EQ(draw.lines().size(), 12u);
  std::vector<glm::vec3> corners;
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i pick the sign on x, y and z, so 0 to 7 give all eight corners; i = 5
    // gives (0.5, -0.5, 0.5).
    const glm::vec3 unit{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
    corners.push_back(position + rotation * (unit * scale));
  }
  const auto is_corner = [&](glm::vec3 p) {
    // length2 is a squared length, so 1e-8 allows an error of 0.0001.
    return std::any_of(corners.begin(), corners.end(), [&](glm::vec3 c) { return glm::length2(c - p) < 1e-8f; });
  };
  for (const auto& line : draw.lines()) {
    EXPECT_TRUE(is_corner(line.from));
    EXPECT_TRUE(is_corner(line.to));
    const float length = glm::length(line.to - line.from);
    // The scale (2, 4, 6) gives the only allowed edge lengths. A face diagonal also joins two
    // corners, but at sqrt(4 + 16), about 4.47, it fails here.
    EXPECT_TRUE(std::abs(length - 2) < 1e-4f || std::abs(length - 4) < 1e-4f || std::abs(length - 6) < 1e-4f)
        << "edge of length " << length;
  }
}

}  // namespace
