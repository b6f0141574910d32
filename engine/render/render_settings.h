#pragma once
// Scene-wide look: ambient light, fog and the sky gradient. The first one on a live object
// counts; a scene without one looks like these defaults.
#include "engine/core/component.h"

#include <glm/vec3.hpp>

namespace engine {

class RenderSettings : public Component {
 public:
  COMPONENT(RenderSettings)
  glm::vec3 ambient_color{0.38f, 0.40f, 0.46f};
  glm::vec3 fog_color{0.72f, 0.80f, 0.90f};
  float fog_density = 0.003f;  // per metre: the fog factor is exp(-density * distance)
  glm::vec3 sky_top{0.22f, 0.42f, 0.80f};
  glm::vec3 sky_horizon{0.72f, 0.80f, 0.90f};
  FIELDS(ambient_color, fog_color, fog_density, sky_top, sky_horizon)
};

}  // namespace engine
