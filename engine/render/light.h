#pragma once
// The sun: a directional light shining along its object's +Z. The first enabled one on a live
// object lights the scene.
#include "engine/core/component.h"

#include <glm/vec3.hpp>

namespace engine {

class Light : public Component {
 public:
  COMPONENT(Light)
  glm::vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
  bool shadows = true;
  FIELDS(color, intensity, shadows)
};

}  // namespace engine
