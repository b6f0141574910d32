#pragma once
// Triangle mesh data: vertices, normals, UVs and triangles, editable at run time. Every edit bumps
// the revision so the window build re-uploads the mesh; vertex edits recompute the bounds.
//
// Front faces are the ones whose corners run clockwise seen from outside. In the game's left-handed
// axes that makes cross(b - a, c - a) of a triangle (a, b, c) point out of the surface.
#include "engine/render/bounds.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class Mesh {
 public:
  Mesh();
  // A copy is a separate mesh with its own identity (and GPU copy).
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<glm::vec3>& normals() const { return normals_; }
  const std::vector<glm::vec2>& uvs() const { return uvs_; }
  // Three vertex indices per triangle.
  const std::vector<std::uint32_t>& triangles() const { return triangles_; }
  std::size_t triangle_count() const { return triangles_.size() / 3; }

  void set_vertices(std::vector<glm::vec3> vertices);
  // One per vertex; a mesh drawn with fewer gets the missing ones pointing up.
  void set_normals(std::vector<glm::vec3> normals);
  void set_uvs(std::vector<glm::vec2> uvs);
  void set_triangles(std::vector<std::uint32_t> triangles);
  // Smooth normals: each vertex gets the area-weighted sum of its triangles' face normals.
  void recalculate_normals();

  const Bounds& bounds() const { return bounds_; }
  // False when a triangle names a vertex that does not exist (such a mesh is not drawn).
  bool triangles_valid() const;

  // Unique for the life of the program; never shared by two meshes, copies included.
  std::uint64_t id() const { return id_; }
  std::uint64_t revision() const { return revision_; }

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<glm::vec3> normals_;
  std::vector<glm::vec2> uvs_;
  std::vector<std::uint32_t> triangles_;
  Bounds bounds_;
  std::uint64_t id_;
  std::uint64_t revision_ = 0;
};

}  // namespace engine
