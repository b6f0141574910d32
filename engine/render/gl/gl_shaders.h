#pragma once
// GLSL 3.30 sources of the renderer's programs.
namespace engine::shaders {

// Lit surfaces: Lambert sun with a shadow map, ambient, emissive on top, exponential fog.
extern const char* const lit_vertex;
extern const char* const lit_fragment;
// Depth only, from the sun.
extern const char* const shadow_vertex;
extern const char* const shadow_fragment;
// A full-screen triangle shaded by the height of the view ray: horizon colour to zenith colour.
extern const char* const sky_vertex;
extern const char* const sky_fragment;
// Unlit coloured lines.
extern const char* const line_vertex;
extern const char* const line_fragment;

}  // namespace engine::shaders
