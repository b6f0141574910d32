/*
 * Fits axis-aligned boxes around points; a transformed box is refitted around its moved corners,
 * so rotation can loosen it.
 */
#include "engine/render/bounds.h"

#include <glm/common.hpp>

#include <array>

namespace engine {

Bounds Bounds::enclosing(std::span<const glm::vec3> points) {
  if (points.empty()) return {};
  // Seeded from a real point, because a zero box would always include the origin.
  Bounds box{points.front(), points.front()};
  for (const glm::vec3& p : points) {
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
  }
  return box;
}

Bounds Bounds::transformed(const glm::mat4& transform) const {
  std::array<glm::vec3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
    corners[i] = glm::vec3(transform * glm::vec4(corner, 1.0f));
  }
  return enclosing(corners);
}

}  // namespace engine
