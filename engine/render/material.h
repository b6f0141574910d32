#pragma once
// How a surface looks. Held by value: assigning one renderer's material to another copies it.
#include "engine/core/reflection.h"

#include <glm/vec4.hpp>

namespace engine {

struct Material {
  glm::vec4 color{1.0f};         // albedo; alpha is the opacity of a transparent material
  glm::vec4 emissive{0.0f};      // rgb added on top of the lit colour (glowing lamps); alpha unused
  bool transparent = false;      // blended over the opaque scene, drawn far to near
  RECORD_FIELDS(color, emissive, transparent)

  bool operator==(const Material&) const = default;
};

}  // namespace engine
