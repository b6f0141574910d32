#pragma once
// A perspective camera looking along its object's +Z, with +Y up and +X to the right.
#include "engine/core/component.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace engine {

class Camera : public Component {
 public:
  COMPONENT(Camera)
  float field_of_view = 60.0f;  // vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  float depth = 0.0f;           // of the enabled cameras the deepest draws last, over the others
  bool is_main = true;          // may be the main camera (see main_camera)
  glm::vec4 clear_color{0.0f};  // with alpha 0 the sky shows; an opaque colour replaces it
  FIELDS(field_of_view, near_clip, far_clip, depth, is_main, clear_color)

  // World to camera space (scale of the object ignored).
  glm::mat4 view_matrix() const;
  // Camera space to clip space with depth in [-w, w]; aspect = width / height.
  glm::mat4 projection_matrix(float aspect) const;

  void on_enable() override;
  void on_disable() override;
};

}  // namespace engine
