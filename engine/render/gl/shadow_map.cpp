/*
 * Owns a depth texture and the framebuffer that renders into it. For a frame, aim computes the
 * light's matrix, begin_drawing redirects drawing into the map, and bind_texture offers the result
 * to a shader. The same matrix must be used for drawing and for lookup, or shadows land in the
 * wrong place.
 */
#include "engine/render/gl/shadow_map.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {

ShadowMap::ShadowMap(int resolution) : resolution_(resolution) {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution_, resolution_, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Hardware depth comparison: the shader's shadow sampler returns the lit fraction.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  // A fragment no farther from the light than the stored depth passes and counts as lit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  // There is no colour attachment, so colour output and reading are switched off.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

ShadowMap::~ShadowMap() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

void ShadowMap::aim(glm::vec3 centre, glm::vec3 light_direction, float radius) {
  const glm::vec3 direction = glm::normalize(light_direction);
  // Within about 8 degrees of vertical the usual up vector is nearly parallel to the light, and
  // lookAt could not build stable axes from it.
  const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const float depth_range = radius * 4.0f;
  // Snap in the light's own axes, where a texel is a fixed step.
  const glm::mat4 light_axes = glm::lookAtLH(glm::vec3(0.0f), direction, up);
  // With radius 54 and 2048 texels a step is about 0.0527 m, so x = 10 snaps to 189 steps, about
  // 9.967. Depth needs no snapping, as moving along the light does not shift texels.
  const float texel = 2.0f * radius / static_cast<float>(resolution_);
  glm::vec3 snapped = glm::vec3(light_axes * glm::vec4(centre, 1.0f));
  snapped.x = std::floor(snapped.x / texel) * texel;
  snapped.y = std::floor(snapped.y / texel) * texel;
  centre = glm::vec3(glm::inverse(light_axes) * glm::vec4(snapped, 1.0f));

  // Stepping back half the depth range puts the centre mid-range, so casters up to two radii
  // towards the light are still captured.
  const glm::mat4 view = glm::lookAtLH(centre - direction * depth_range * 0.5f, centre, up);
  const glm::mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, depth_range);
  view_projection_ = projection * view;
}

void ShadowMap::begin_drawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, resolution_, resolution_);
  // Clearing needs the depth mask on.
  glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::bind_texture(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture_);
}

}  // namespace engine
