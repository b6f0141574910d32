/*
 * Renders a frame in passes that share one mesh cache and one GL state. draw picks the camera,
 * settings and sun, fills the shadow map if the sun casts shadows, clears the screen, paints the
 * sky, then draws opaque renderers followed by transparent ones. Both mesh passes cull by bounding
 * box against a Frustum before asking the cache for a GPU copy. draw_lines reuses the
 * view-projection matrix stored by draw, so it belongs after it. Passes leave state behind, and
 * the order in which it is set and restored matters.
 */
#include "engine/render/gl/gl_renderer.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/gl/gl_shaders.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// Shadows cover this many metres ahead of the camera; farther away the sun always reaches.
constexpr float shadow_distance = 90.0f;
constexpr int shadow_texture_unit = 0;

// Keeps normals perpendicular to the surface under uneven scale. With scale (2, 1, 1) the normal
// (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the stretched tangent (2, -1, 0). The
// result is not unit length; the lit fragment shader normalizes it.
glm::mat3 normal_matrix(const glm::mat4& model) {
  const glm::mat3 linear(model);
  // A zero scale has no inverse; its surface is flat anyway.
  return std::abs(glm::determinant(linear)) > 1e-12f ? glm::inverseTranspose(linear) : linear;
}

const Light* sun_of(const World& world) {
  for (const Light* light : world.find_components<Light>())
    if (light->enabled()) return light;
  return nullptr;
}

}  // namespace

GlRenderer::GlRenderer()
    : lit_(shaders::lit_vertex, shaders::lit_fragment),
      shadow_(shaders::shadow_vertex, shaders::shadow_fragment),
      sky_(shaders::sky_vertex, shaders::sky_fragment),
      lines_(shaders::line_vertex, shaders::line_fragment) {
  // A core profile draws nothing without a bound vertex array, even when the shader reads no
  // attributes.
  glGenVertexArrays(1, &empty_vertex_array_);
  glGenVertexArrays(1, &line_vertex_array_);
  glGenBuffers(1, &line_buffer_);
  glBindVertexArray(line_vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, line_buffer_);
  glEnableVertexAttribArray(0);
  // Position and colour alternate, so a vertex is two vec3 (24 bytes) and its colour starts at
  // byte 12.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec3), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec3), reinterpret_cast<const void*>(sizeof(glm::vec3)));
  glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
  glDeleteBuffers(1, &line_buffer_);
  glDeleteVertexArrays(1, &line_vertex_array_);
  glDeleteVertexArrays(1, &empty_vertex_array_);
}

void GlRenderer::draw(World& world, glm::ivec2 size) {
  stats_ = {};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  const RenderSystem* system = world.find_service<RenderSystem>();
  Camera* camera = system ? system->top_camera() : nullptr;
  // An empty size also ends here, before the aspect ratio would divide by a zero height.
  if (!camera || size.x <= 0 || size.y <= 0) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The frame still counts, so unused meshes age and are freed while no camera exists.
    meshes_.end_frame();
    return;
  }

  static const RenderSettings defaults;
  const RenderSettings* found = world.find_component<RenderSettings>();
  const RenderSettings& settings = found ? *found : defaults;
  const Light* sun = sun_of(world);
  // A sun without intensity adds no light, so its shadow pass would be wasted work.
  const bool shadows = sun && sun->shadows && sun->intensity > 0.0f;

  const glm::mat4 view = camera->view_matrix();
  const glm::mat4 projection = camera->projection_matrix(static_cast<float>(size.x) / static_cast<float>(size.y));
  view_projection_ = projection * view;
  const glm::vec3 eye = camera->transform().position();

  if (shadows) {
    // The centre lies 45 m ahead with a radius of 54 m, so along the view direction the map spans
    // from 9 m behind the camera to 99 m ahead.
    shadow_map_.aim(eye + camera->transform().forward() * (shadow_distance * 0.5f), sun->transform().forward(),
                    shadow_distance * 0.6f);
    draw_shadow_casters(world);
    // The shadow pass left its own framebuffer and square viewport bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
  }

  // An alpha of 0 in the clear colour selects the sky gradient instead of a flat background.
  const bool flat_background = camera->clear_color.w > 0.0f;
  const glm::vec4 clear = flat_background ? camera->clear_color : glm::vec4(settings.sky_horizon, 1.0f);
  glClearColor(clear.x, clear.y, clear.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!flat_background) draw_sky(view_projection_, settings.sky_top, settings.sky_horizon);

  lit_.use();
  lit_.set("u_view_projection", view_projection_);
  lit_.set("u_light_view_projection", shadow_map_.view_projection());
  lit_.set("u_ambient", settings.ambient_color);
  // The light shines along its forward axis, so the direction towards it is the negative. Without
  // a sun the direction is arbitrary, because the colour is zero.
  lit_.set("u_to_sun", sun ? -glm::normalize(sun->transform().forward()) : glm::vec3(0, 1, 0));
  lit_.set("u_sun_color", sun ? sun->color * sun->intensity : glm::vec3(0.0f));
  lit_.set("u_shadows", shadows ? 1 : 0);
  lit_.set("u_shadow_map", shadow_texture_unit);
  lit_.set("u_camera_position", eye);
  lit_.set("u_fog_color", settings.fog_color);
  lit_.set("u_fog_density", settings.fog_density);
  shadow_map_.bind_texture(shadow_texture_unit);

  // Front faces run clockwise on screen (see mesh.h).
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  const Frustum view_volume(view_projection_);
  struct Blended {
    const MeshRenderer* renderer;
    float distance;
  };
  std::vector<Blended> blended;
  // Shared by the opaque and blended loops. It relies on lit_ being in use with its per-frame
  // uniforms set, and a mesh the cache rejects is neither drawn nor counted.
  const auto draw_one = [&](const MeshRenderer& r) {
    const GpuMesh* gpu = meshes_.get(r.current_mesh());
    if (!gpu) return;
    const glm::mat4 model = r.transform().local_to_world();
    lit_.set("u_model", model);
    lit_.set("u_normal_matrix", normal_matrix(model));
    lit_.set("u_color", r.material.color);
    lit_.set("u_emissive", glm::vec3(r.material.emissive));
    draw_triangles(*gpu);
    ++stats_.drawn;
  };
  glDisable(GL_BLEND);
  for (const MeshRenderer* r : system->renderers()) {
    const Bounds box = r->world_bounds();
    if (!view_volume.intersects(box)) continue;
    // Transparent renderers wait until the opaque ones have filled the depth buffer, which then
    // hides those behind walls.
    if (r->material.transparent) blended.push_back({r, glm::distance(box.center(), eye)});
    else draw_one(*r);
  }
  // Far to near, over what is already there, without hiding what comes after.
  std::sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Depth is still tested but not written, so one blended surface cannot cut out another.
  glDepthMask(GL_FALSE);
  for (const Blended& b : blended) draw_one(*b.renderer);
  // glClear obeys the depth mask, so leaving it off would keep this frame's depth into the next.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  // Comes after both mesh passes, so a mesh that only cast a shadow this frame also counts as
  // used.
  meshes_.end_frame();
}

// Expects shadow_map_ to be aimed already, and leaves the map's framebuffer and viewport bound for
// draw to replace.
void GlRenderer::draw_shadow_casters(World& world) {
  shadow_map_.begin_drawing();
  shadow_.use();
  shadow_.set("u_light_view_projection", shadow_map_.view_projection());
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Back faces into the map: lit front faces then sit clearly in front of the stored depth.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_FRONT);
  // The culling volume is the light's box, not the camera's, so objects out of view can still
  // throw shadows into it.
  const Frustum light_volume(shadow_map_.view_projection());
  for (const MeshRenderer* r : world.service<RenderSystem>().renderers()) {
    // The map stores depth alone and cannot express partial opacity, so transparent renderers cast
    // nothing.
    if (!r->cast_shadows || r->material.transparent) continue;
    if (!light_volume.intersects(r->world_bounds())) continue;
    const GpuMesh* gpu = meshes_.get(r->current_mesh());
    if (!gpu) continue;
    shadow_.set("u_model", r->transform().local_to_world());
    draw_triangles(*gpu);
    ++stats_.shadow_casters;
  }
  glCullFace(GL_BACK);
}

// Runs right after the clear and writes no depth, so everything drawn later covers it. Depth
// testing stays off until draw enables it again.
void GlRenderer::draw_sky(const glm::mat4& view_projection, glm::vec3 top, glm::vec3 horizon) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // the shadow pass left culling on
  glDepthMask(GL_FALSE);
  sky_.use();
  sky_.set("u_inverse_view_projection", glm::inverse(view_projection));
  sky_.set("u_sky_top", top);
  sky_.set("u_sky_horizon", horizon);
  glBindVertexArray(empty_vertex_array_);
  // Three vertices without a buffer; the vertex shader places them by index.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

// Scene geometry hides lines behind it, since the depth buffer left by draw is tested.
void GlRenderer::draw_lines(std::span<const DebugLine> lines) {
  if (lines.empty()) return;
  std::vector<glm::vec3> vertices;
  vertices.reserve(lines.size() * 4);
  // Four vec3 per line make two vertices, matching the layout set up in the constructor.
  for (const DebugLine& l : lines) vertices.insert(vertices.end(), {l.from, l.color, l.to, l.color});
  glEnable(GL_DEPTH_TEST);
  lines_.use();
  lines_.set("u_view_projection", view_projection_);
  glBindVertexArray(line_vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, line_buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(glm::vec3)), vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
  glBindVertexArray(0);
}

}  // namespace engine
