#pragma once
// Development drawing: coloured lines in world space, collected for one frame. Components add to
// it in draw_debug; the window build draws the lines while its debug overlay is on.
#include "engine/physics/debug_lines.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace engine {

class DebugDraw {
 public:
  void line(glm::vec3 from, glm::vec3 to, glm::vec3 color = {1, 1, 1}) { lines_.push_back({from, to, color}); }
  void ray(glm::vec3 origin, glm::vec3 direction, glm::vec3 color = {1, 1, 1}) { line(origin, origin + direction, color); }
  // Three circles, one about each axis.
  void wire_sphere(glm::vec3 centre, float radius, glm::vec3 color = {1, 1, 1});
  // The edges of a box of `size` centred on `centre`, placed by `transform`.
  void wire_box(glm::vec3 centre, glm::vec3 size, glm::vec3 color = {1, 1, 1}, const glm::mat4& transform = glm::mat4(1.0f));

  const std::vector<DebugLine>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  std::vector<DebugLine> lines_;
};

}  // namespace engine
