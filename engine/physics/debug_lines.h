#pragma once
// Lines the physics keeps for a debug view (contacts of the last step, wheel rays). Data only: the
// window build draws them.
#include <glm/vec3.hpp>

namespace engine {

struct DebugLine {
  glm::vec3 from;
  glm::vec3 to;
  glm::vec3 color;
};

}  // namespace engine
