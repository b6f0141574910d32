/*
 * Turns a shape description into vertex, normal, UV and triangle arrays. build_mesh picks a maker
 * by shape; the maker fills a MeshBuilder, and finish() moves its arrays into a Mesh. The sphere
 * and the capsule only choose rows of latitude and leave the surface to make_latitude_mesh.
 * Corners go in clockwise as seen from outside, because the index order decides which side is the
 * front.
 */
#include "engine/render/procedural_mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Collects the arrays of a mesh. Quads are given with their corners clockwise seen from outside.
struct MeshBuilder {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> triangles;

  std::uint32_t vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
    vertices.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { triangles.insert(triangles.end(), {a, b, c}); }
  // Splits along the diagonal a-c; both halves keep the clockwise order of the four corners.
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    triangle(a, b, c);
    triangle(c, d, a);
  }

  Mesh finish() {
    Mesh mesh;
    mesh.set_vertices(std::move(vertices));
    mesh.set_normals(std::move(normals));
    mesh.set_uvs(std::move(uvs));
    mesh.set_triangles(std::move(triangles));
    return mesh;
  }
};

int around(int segments) { return std::max(3, segments); }

// Normals of a stretched round shape divide by its radii; a flat one keeps finite normals.
glm::vec3 nonzero(glm::vec3 radii) { return glm::max(glm::abs(radii), glm::vec3(1e-6f)); }

// Rows of a latitude-longitude grid from the top pole down. Each row has a height offset, so a
// capsule is a sphere whose two halves are pulled apart. Consecutive rows are joined by quads; at
// a pole one triangle of each quad would be degenerate and is left out.
struct LatitudeRow {
  float polar_angle;
  float offset;
};

Mesh make_latitude_mesh(glm::vec3 radii, const std::vector<LatitudeRow>& rows, int segments) {
  MeshBuilder b;
  const int n = around(segments);
  const std::size_t row_count = rows.size();
  for (std::size_t i = 0; i < row_count; ++i) {
    const float phi = rows[i].polar_angle;
    // Runs to n inclusive: the last column repeats the first position with u = 1 instead of 0, so
    // the texture does not run backwards across the seam.
    for (int j = 0; j <= n; ++j) {
      const float theta = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(n);
      const glm::vec3 direction{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      const glm::vec3 position = direction * radii + glm::vec3(0, rows[i].offset, 0);
      // The normal of a stretched sphere is the direction divided by the radii, not the direction
      // itself: with radii (2, 1, 1) the 45° direction (0.71, 0.71, 0) tilts to about (0.45, 0.89,
      // 0).
      const glm::vec3 normal = glm::normalize(direction / nonzero(radii));
      b.vertex(position, normal,
               {static_cast<float>(j) / static_cast<float>(n), static_cast<float>(i) / static_cast<float>(row_count - 1)});
    }
  }
  // A row holds n + 1 vertices, so with n = 16 vertex 2 of row 3 is 3 * 17 + 2 = 53.
  const auto at = [&](std::size_t i, int j) { return static_cast<std::uint32_t>(i * (n + 1) + j); };
  for (std::size_t i = 0; i + 1 < row_count; ++i) {
    for (int j = 0; j < n; ++j) {
      const std::uint32_t below = at(i + 1, j), above = at(i, j), above_next = at(i, j + 1), below_next = at(i + 1, j + 1);
      if (i != 0) b.triangle(below, above, above_next);
      if (i + 2 != row_count) b.triangle(above_next, below_next, below);
    }
  }
  return b.finish();
}

}  // namespace

Mesh make_box(glm::vec3 size) {
  MeshBuilder b;
  const glm::vec3 half = size * 0.5f;
  const glm::vec3 faces[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Each face gets its own four vertices, 24 in all, because a corner shared by three faces would
  // need three normals.
  for (const glm::vec3& n : faces) {
    // cross(up, right) = n makes (-right-up, -right+up, right+up, right-up) clockwise from outside.
    const glm::vec3 up = n.y != 0.0f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::vec3 right = glm::cross(n, up);
    // n, right and up lie on different axes, so the sum has 1 or -1 in each component and scaling
    // by half lands on a corner.
    const auto corner = [&](float r, float u) { return (n + right * r + up * u) * half; };
    // The order in which the arguments are evaluated is not fixed, but each index still lands in
    // its own corner's place, so the winding holds.
    b.quad(b.vertex(corner(-1, -1), n, {0, 0}), b.vertex(corner(-1, 1), n, {0, 1}),
           b.vertex(corner(1, 1), n, {1, 1}), b.vertex(corner(1, -1), n, {1, 0}));
  }
  return b.finish();
}

Mesh make_cylinder(glm::vec3 size, int segments) {
  MeshBuilder b;
  const int n = around(segments);
  const glm::vec3 half = size * 0.5f, radii = nonzero(half);
  const auto direction = [&](int j) {
    const float theta = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(n);
    return glm::vec3(std::cos(theta), 0.0f, std::sin(theta));
  };
  const auto ring = [&](int j, float y) { return direction(j) * half + glm::vec3(0, y, 0); };
  const auto side_normal = [&](int j) { return glm::normalize(direction(j) / radii); };
  // Side: the seam is doubled so the UVs wrap.
  for (int j = 0; j < n; ++j) {
    const float u0 = static_cast<float>(j) / static_cast<float>(n), u1 = static_cast<float>(j + 1) / static_cast<float>(n);
    b.quad(b.vertex(ring(j, -half.y), side_normal(j), {u0, 0}), b.vertex(ring(j, half.y), side_normal(j), {u0, 1}),
           b.vertex(ring(j + 1, half.y), side_normal(j + 1), {u1, 1}),
           b.vertex(ring(j + 1, -half.y), side_normal(j + 1), {u1, 0}));
  }
  // The caps do not reuse the side vertices, whose normals point outward and not along the axis.
  for (const float y : {half.y, -half.y}) {
    const glm::vec3 normal{0, y > 0 ? 1.0f : -1.0f, 0};
    const std::uint32_t centre = b.vertex({0, y, 0}, normal, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(b.vertices.size());
    for (int j = 0; j < n; ++j) {
      const glm::vec3 d = direction(j);
      b.vertex(ring(j, y), normal, {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.z});
    }
    for (int j = 0; j < n; ++j) {
      const std::uint32_t here = first + static_cast<std::uint32_t>(j);
      const std::uint32_t next = first + static_cast<std::uint32_t>((j + 1) % n);
      // Going round by growing angle is clockwise as seen from below, so the top cap swaps the
      // two.
      if (y > 0) b.triangle(centre, next, here);
      else b.triangle(centre, here, next);
    }
  }
  return b.finish();
}

Mesh make_sphere(glm::vec3 size, int segments) {
  // Half as many rings as segments: 16 segments give 8 rings and 9 rows. At least 2 rings are
  // needed, as with 1 both rows would be poles.
  const int rings = std::max(2, around(segments) / 2);
  std::vector<LatitudeRow> rows;
  for (int i = 0; i <= rings; ++i)
    rows.push_back({glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings), 0.0f});
  return make_latitude_mesh(size * 0.5f, rows, segments);
}

Mesh make_capsule(glm::vec3 size, int segments) {
  const float radius = size.x * 0.5f;
  // A size of (1, 3, 1) gives radius 0.5 and straight 1, so the poles sit at 1.5 and -1.5. A
  // height below the diameter gives 0 and the shape is a sphere.
  const float straight = std::max(size.y - size.x, 0.0f) * 0.5f;  // half the cylindrical part
  const int half_rings = std::max(1, around(segments) / 4);
  std::vector<LatitudeRow> rows;
  for (int i = 0; i <= half_rings; ++i)
    rows.push_back({glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(half_rings), straight});
  // Starts at the equator again with the opposite offset; the band between the two equator rows is
  // the cylindrical part.
  for (int i = 0; i <= half_rings; ++i)
    rows.push_back({glm::half_pi<float>() * (1.0f + static_cast<float>(i) / static_cast<float>(half_rings)), -straight});
  return make_latitude_mesh(glm::vec3(radius), rows, segments);
}

Mesh make_plane(glm::vec3 size) {
  MeshBuilder b;
  const float x = size.x * 0.5f, z = size.z * 0.5f;
  const glm::vec3 up{0, 1, 0};
  b.quad(b.vertex({-x, 0, -z}, up, {0, 0}), b.vertex({-x, 0, z}, up, {0, 1}), b.vertex({x, 0, z}, up, {1, 1}),
         b.vertex({x, 0, -z}, up, {1, 0}));
  return b.finish();
}

Mesh make_road(const std::vector<glm::vec3>& points, float width) {
  // Repeated points would give a direction of zero length.
  std::vector<glm::vec3> line;
  // Compares with the last point kept, not the last one read, so many tiny steps still add up to a
  // new point.
  for (const glm::vec3& p : points)
    if (line.empty() || glm::distance(line.back(), p) > 1e-4f) line.push_back(p);
  MeshBuilder b;
  if (line.size() < 2) return b.finish();

  const glm::vec3 world_up{0, 1, 0};
  const auto right_of = [&](glm::vec3 direction, glm::vec3 fallback) {
    const glm::vec3 r = glm::cross(world_up, direction);
    return glm::length(r) > 1e-6f ? glm::normalize(r) : fallback;
  };
  glm::vec3 previous_right{1, 0, 0};
  float along = 0.0f;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const glm::vec3 in = i > 0 ? glm::normalize(line[i] - line[i - 1]) : glm::vec3(0.0f);
    const glm::vec3 out = i + 1 < line.size() ? glm::normalize(line[i + 1] - line[i]) : glm::vec3(0.0f);
    // Adding the unit directions gives the tangent halfway through the bend. In a full reversal
    // they cancel, and the incoming direction serves instead.
    const glm::vec3 tangent = glm::length(in + out) > 1e-6f ? glm::normalize(in + out) : (i > 0 ? in : out);
    const glm::vec3 right = right_of(tangent, previous_right);
    // At a bend the strip keeps its width across each segment (a mitre, limited for sharp turns).
    const glm::vec3 segment_right = right_of(i > 0 ? in : out, right);
    // For a right-angle bend the dot product is cos 45° = 0.71 and the half width grows by 1.41;
    // the floor of 0.5 caps the growth at 2, reached at a bend of 120°.
    const float mitre = 1.0f / std::max(glm::dot(right, segment_right), 0.5f);
    const glm::vec3 half = right * (width * 0.5f * mitre);
    const glm::vec3 normal = glm::normalize(glm::cross(tangent, right));
    if (i > 0) along += glm::distance(line[i], line[i - 1]);
    const float v = width > 0.0f ? along / width : 0.0f;
    b.vertex(line[i] - half, normal, {0, v});
    b.vertex(line[i] + half, normal, {1, v});
    previous_right = right;
  }
  // Point i owns vertices 2i (left) and 2i + 1 (right), so i = 1 makes the quad 2, 4, 5, 3.
  for (std::uint32_t i = 0; i + 1 < line.size(); ++i) {
    const std::uint32_t left = 2 * i, right = 2 * i + 1, next_left = 2 * i + 2, next_right = 2 * i + 3;
    b.quad(left, next_left, next_right, right);
  }
  return b.finish();
}

Mesh build_mesh(const MeshDescription& d) {
  switch (d.shape) {
    case MeshShape::box: return make_box(d.size);
    case MeshShape::cylinder: return make_cylinder(d.size, d.segments);
    case MeshShape::sphere: return make_sphere(d.size, d.segments);
    case MeshShape::capsule: return make_capsule(d.size, d.segments);
    case MeshShape::plane: return make_plane(d.size);
    case MeshShape::road: return make_road(d.points, d.width);
  }
  return make_box(d.size);
}

}  // namespace engine
