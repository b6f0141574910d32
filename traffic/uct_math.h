#pragma once
// Small helpers of the traffic kit, shared by spawning, gateways and pedestrians.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {
class DebugDraw;
}

class UCTMath {
 public:
  // Squared distance (no square root): compare it with a squared radius.
  static float CalculateVector3Distance(glm::vec3 currentposition, glm::vec3 targetposition);
  // value × π.
  static float PI(float value);
  // A unit wire cube placed by position, rotation and scale.
  static void DrawAWireCube(engine::DebugDraw& draw, glm::vec3 position, glm::quat rotation, glm::vec3 scale,
                            glm::vec3 color = glm::vec3(1.0f));
};
