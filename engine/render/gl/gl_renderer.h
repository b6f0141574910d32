#pragma once
// Draws a world with OpenGL 3.3: the sky gradient, every visible mesh renderer lit by the sun
// (with a shadow map), ambient light, emissive glow and fog, seen by the camera on top.
// Needs a current GL context for its whole life.
#include "engine/physics/debug_lines.h"
#include "engine/render/gl/gl_mesh_cache.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/shadow_map.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <span>

namespace engine {

class Camera;
class World;

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws into the default framebuffer of `size` pixels. Without a camera the screen is black.
  void draw(World& world, glm::ivec2 size);
  // Lines over the scene, seen by the camera of the last draw.
  void draw_lines(std::span<const DebugLine> lines);

  struct Stats {
    int drawn = 0;           // renderers drawn in the camera's view
    int shadow_casters = 0;  // renderers drawn into the shadow map
  };
  const Stats& stats() const { return stats_; }

 private:
  void draw_shadow_casters(World& world);
  void draw_sky(const glm::mat4& view_projection, glm::vec3 top, glm::vec3 horizon);

  GlProgram lit_;
  GlProgram shadow_;
  GlProgram sky_;
  GlProgram lines_;
  GlMeshCache meshes_;
  ShadowMap shadow_map_;
  GLuint empty_vertex_array_ = 0;  // the sky's triangle comes from gl_VertexID
  GLuint line_vertex_array_ = 0;
  GLuint line_buffer_ = 0;
  glm::mat4 view_projection_{1.0f};
  Stats stats_;
};

}  // namespace engine
