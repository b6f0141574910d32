#include "engine/render/frustum.h"

#include <glm/geometric.hpp>

namespace engine {

Frustum::Frustum(const glm::mat4& m) {
  // Rows of the matrix (GLM stores columns): a point is inside when -w <= x, y, z <= w.
  const auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const glm::vec4 x = row(0), y = row(1), z = row(2), w = row(3);
  planes_ = {w + x, w - x, w + y, w - y, w + z, w - z};
  for (glm::vec4& p : planes_) p /= glm::length(glm::vec3(p));
}

bool Frustum::intersects(const Bounds& box) const {
  for (const glm::vec4& p : planes_) {
    // The corner farthest along the plane's normal; if even it is outside, the whole box is.
    const glm::vec3 corner{p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y,
                           p.z >= 0 ? box.max.z : box.min.z};
    if (glm::dot(glm::vec3(p), corner) + p.w < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
