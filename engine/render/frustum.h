#pragma once
// The six planes of a camera's view volume, for visibility tests.
#include "engine/render/bounds.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>

namespace engine {

class Frustum {
 public:
  // From a view-projection matrix with clip depth in [-w, w] (the GL convention).
  explicit Frustum(const glm::mat4& view_projection);

  // Conservative: a box straddling a corner outside every plane's reach may count as inside.
  bool intersects(const Bounds& box) const;

 private:
  // Each plane as (normal, distance), normal pointing into the volume.
  std::array<glm::vec4, 6> planes_;
};

}  // namespace engine
