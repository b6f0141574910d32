/*
 * Breaks wire shapes into segments that all go through line() and stay collected until clear().
 */
#include "engine/render/debug_draw.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace engine {

void DebugDraw::wire_sphere(glm::vec3 centre, float radius, glm::vec3 color) {
  constexpr int steps = 24;
  const auto circle_point = [&](int axis, int i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / steps;
    glm::vec3 p{0.0f};
    // The circle lies in the two axes after `axis`, wrapping round: axis 2 draws in x and y.
    p[(axis + 1) % 3] = std::cos(a) * radius;
    p[(axis + 2) % 3] = std::sin(a) * radius;
    return centre + p;
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < steps; ++i) line(circle_point(axis, i), circle_point(axis, i + 1), color);
}

// Each edge is drawn once, from the corner whose bit is clear: 8 * 3 / 2 = 12 lines.
void DebugDraw::wire_box(glm::vec3 centre, glm::vec3 size, glm::vec3 color, const glm::mat4& transform) {
  const auto corner = [&](int i) {
    // A set bit picks the positive half: i = 5 gives (0.5, -0.5, 0.5).
    const glm::vec3 sign{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
    return glm::vec3(transform * glm::vec4(centre + sign * size, 1.0f));
  };
  // Corners that differ in exactly one bit share an edge.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) line(corner(i), corner(i | bit), color);
}

}  // namespace engine
