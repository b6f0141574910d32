#pragma once
// Axis-aligned boxes: mesh bounds in the mesh's own space and renderer bounds in the world.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <span>

namespace engine {

struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }

  // The smallest box holding every point; a zero box at the origin when there are none.
  static Bounds enclosing(std::span<const glm::vec3> points);
  // The box around this one after the transform (its eight corners moved, then enclosed).
  Bounds transformed(const glm::mat4& transform) const;
};

}  // namespace engine
