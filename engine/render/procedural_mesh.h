#pragma once
// Meshes built from a few numbers, the way scene files describe them. All are centred on the
// object's origin except the road, whose points are given in the object's space.
#include "engine/core/reflection.h"
#include "engine/render/mesh.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {

enum class MeshShape { box, cylinder, sphere, capsule, plane, road };

struct MeshDescription {
  MeshShape shape = MeshShape::box;
  // Full extents: box and sphere per axis; cylinder and capsule: x and z across, y the height
  // along the axis (Y); plane: x by z on the XZ plane, facing up. Unused by the road.
  glm::vec3 size{1.0f};
  int segments = 16;               // around the round shapes (at least 3)
  std::vector<glm::vec3> points;   // road: the centre line, in order
  float width = 7.0f;              // road: across the centre line
  RECORD_FIELDS(shape, size, segments, points, width)

  bool operator==(const MeshDescription&) const = default;
};

Mesh build_mesh(const MeshDescription& description);

Mesh make_box(glm::vec3 size);
// Axis Y; a wheel is a cylinder turned 90° about Z.
Mesh make_cylinder(glm::vec3 size, int segments);
Mesh make_sphere(glm::vec3 size, int segments);
// Axis Y: radius size.x / 2, total height size.y (never less than the diameter).
Mesh make_capsule(glm::vec3 size, int segments);
Mesh make_plane(glm::vec3 size);
// A flat strip along the polyline, `width` across, facing up; UV u runs across, v along (one unit
// per width). Fewer than two points give an empty mesh.
Mesh make_road(const std::vector<glm::vec3>& points, float width);

}  // namespace engine

ENUM_NAMES(engine::MeshShape, "box", "cylinder", "sphere", "capsule", "plane", "road");
