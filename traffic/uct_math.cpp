/*
 * Stateless helpers that forward to the engine's vector maths or build the matrix for a debug
 * cube.
 */
#include "traffic/uct_math.h"

#include "engine/math/constants.h"
#include "engine/math/vector.h"
#include "engine/render/debug_draw.h"

#include <glm/gtc/matrix_transform.hpp>

float UCTMath::CalculateVector3Distance(glm::vec3 currentposition, glm::vec3 targetposition) {
  return engine::distance_squared(currentposition, targetposition);
}

float UCTMath::PI(float value) { return value * engine::pi; }

void UCTMath::DrawAWireCube(engine::DebugDraw& draw, glm::vec3 position, glm::quat rotation, glm::vec3 scale,
                            glm::vec3 color) {
  // Applied right to left: scaling comes first, along the cube's own axes, then rotation, then the
  // move, so position is neither scaled nor turned.
  const glm::mat4 place = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
                          glm::scale(glm::mat4(1.0f), scale);
  draw.wire_box(glm::vec3(0.0f), glm::vec3(1.0f), color, place);
}
