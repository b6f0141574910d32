/*
 * Holds the GLSL text that GlRenderer compiles into its four programs. Uniform names here must
 * match the strings the renderer passes to GlProgram::set, and attribute locations must match the
 * vertex arrays: 0 is position throughout, while 1 is the normal for meshes and the colour for
 * lines.
 */
#include "engine/render/gl/gl_shaders.h"

namespace engine::shaders {

// The world position goes through both the camera's and the light's matrix, so each fragment can
// look itself up in the shadow map.
const char* const lit_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_projection;
uniform mat4 u_light_view_projection;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_light_clip;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = u_normal_matrix * a_normal;
  v_light_clip = u_light_view_projection * world;
  gl_Position = u_view_projection * world;
}
)";

// sunlit maps light clip space to 0..1 and averages nine comparisons around the texel; points
// outside the map count as lit. The bias falls from 0.0015 at grazing light to 0.0004 face on,
// which over the renderer's 216 m depth range is about 0.32 m and 0.09 m. Fog is the share of
// surface colour that remains: density 0.01 at 100 m leaves about 37%. It fades emissive light
// too, but not alpha.
const char* const lit_fragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec4 v_light_clip;
uniform vec4 u_color;
uniform vec3 u_emissive;
uniform vec3 u_ambient;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform int u_shadows;
uniform sampler2DShadow u_shadow_map;
uniform vec3 u_camera_position;
uniform vec3 u_fog_color;
uniform float u_fog_density;
out vec4 out_color;

float sunlit(float n_dot_l) {
  if (u_shadows == 0) return 1.0;
  vec3 p = v_light_clip.xyz / v_light_clip.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Steeper light needs more bias against self-shadowing stripes.
  float bias = mix(0.0015, 0.0004, n_dot_l);
  vec2 texel = 1.0 / vec2(textureSize(u_shadow_map, 0));
  float sum = 0.0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      sum += texture(u_shadow_map, vec3(p.xy + vec2(x, y) * texel, p.z - bias));
  return sum / 9.0;
}

void main() {
  vec3 n = normalize(v_normal);
  float n_dot_l = max(dot(n, u_to_sun), 0.0);
  vec3 lit = u_color.rgb * (u_ambient + u_sun_color * n_dot_l * sunlit(n_dot_l)) + u_emissive;
  float fog = exp(-u_fog_density * distance(v_world, u_camera_position));
  out_color = vec4(mix(u_fog_color, lit, fog), u_color.a);
}
)";

const char* const shadow_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_light_view_projection;
void main() { gl_Position = u_light_view_projection * u_model * vec4(a_position, 1.0); }
)";

// Empty because depth is written without any shader output.
const char* const shadow_fragment = R"(#version 330 core
void main() {}
)";

// The corners reach to 3, so one triangle covers the whole -1..1 square and the excess is clipped.
const char* const sky_vertex = R"(#version 330 core
out vec2 v_ndc;
void main() {
  vec2 corners[3] = vec2[](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
  v_ndc = corners[gl_VertexID];
  gl_Position = vec4(v_ndc, 1.0, 1.0);
}
)";

// Unprojects the pixel at the near and far planes to get its view ray. The curve leaves the
// horizon colour quickly: a ray with y 0.5 is already 87.5% zenith colour, and rays below the
// horizon keep the horizon colour.
const char* const sky_fragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_inverse_view_projection;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
out vec4 out_color;
void main() {
  vec4 near = u_inverse_view_projection * vec4(v_ndc, -1.0, 1.0);
  vec4 far = u_inverse_view_projection * vec4(v_ndc, 1.0, 1.0);
  vec3 ray = normalize(far.xyz / far.w - near.xyz / near.w);
  float height = 1.0 - pow(1.0 - clamp(ray.y, 0.0, 1.0), 3.0);
  out_color = vec4(mix(u_sky_horizon, u_sky_top, height), 1.0);
}
)";

const char* const line_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_color;
uniform mat4 u_view_projection;
out vec3 v_color;
void main() {
  v_color = a_color;
  gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

const char* const line_fragment = R"(#version 330 core
in vec3 v_color;
out vec4 out_color;
void main() { out_color = vec4(v_color, 1.0); }
)";

}  // namespace engine::shaders
