#pragma once
// The sun's depth map: an orthographic view along the light over the area in front of the camera.
#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class ShadowMap {
 public:
  explicit ShadowMap(int resolution = 2048);
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // Aims the map: a square `radius` metres around `centre`, seen along `light_direction`. The
  // centre is snapped to whole texels so shadow edges do not crawl as the camera moves.
  void aim(glm::vec3 centre, glm::vec3 light_direction, float radius);
  const glm::mat4& view_projection() const { return view_projection_; }

  // Binds the map as the draw target (and clears it) / binds it for sampling on a texture unit.
  void begin_drawing() const;
  void bind_texture(int unit) const;

 private:
  int resolution_;
  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
  glm::mat4 view_projection_{1.0f};
};

}  // namespace engine
