/*
 * Turns a camera's pose and lens fields into matrices, and keeps it registered with the render
 * system while enabled.
 */
#include "engine/render/camera.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace engine {

REGISTER_COMPONENT(Camera);

glm::mat4 Camera::view_matrix() const {
  const glm::mat4 pose = glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(pose);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
  // Near is clamped first because far depends on it: near 0.3 with far 0 gives 0.3003, so the
  // depth range never collapses to zero.
  const float near = std::max(near_clip, 1e-4f);
  const float far = std::max(far_clip, near * 1.001f);
  const float fov = std::clamp(field_of_view, 0.01f, 179.0f);
  return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-4f), near, far);
}

void Camera::on_enable() { world().service<RenderSystem>().add(*this); }

void Camera::on_disable() {
  // Without a render system there is nothing to leave.
  if (auto* system = world().find_service<RenderSystem>()) system->remove(*this);
}

}  // namespace engine
