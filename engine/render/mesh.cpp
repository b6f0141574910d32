/*
 * Stores mesh arrays together with an id and a revision, by which the GPU cache knows what to
 * upload. Setters and assignment raise the revision. The arrays may disagree while a mesh is being
 * built, so triangles_valid is checked before indices are followed.
 */
#include "engine/render/mesh.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
// The atomic counter gives meshes built on different threads different ids.
std::uint64_t next_mesh_id() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}
}  // namespace

Mesh::Mesh() : id_(next_mesh_id()) {}

// The copy takes a new id, so its later edits cannot be mistaken for the original's.
Mesh::Mesh(const Mesh& other)
    : vertices_(other.vertices_),
      normals_(other.normals_),
      uvs_(other.uvs_),
      triangles_(other.triangles_),
      bounds_(other.bounds_),
      id_(next_mesh_id()) {}

// The target keeps its id, so the raised revision is what triggers a new upload.
Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  vertices_ = other.vertices_;
  normals_ = other.normals_;
  uvs_ = other.uvs_;
  triangles_ = other.triangles_;
  bounds_ = other.bounds_;
  ++revision_;
  return *this;
}

void Mesh::set_vertices(std::vector<glm::vec3> vertices) {
  vertices_ = std::move(vertices);
  // Bounds depend on positions alone, so the other setters leave them.
  bounds_ = Bounds::enclosing(vertices_);
  ++revision_;
}

void Mesh::set_normals(std::vector<glm::vec3> normals) {
  normals_ = std::move(normals);
  ++revision_;
}

void Mesh::set_uvs(std::vector<glm::vec2> uvs) {
  uvs_ = std::move(uvs);
  ++revision_;
}

void Mesh::set_triangles(std::vector<std::uint32_t> triangles) {
  triangles_ = std::move(triangles);
  ++revision_;
}

void Mesh::recalculate_normals() {
  std::vector<glm::vec3> sums(vertices_.size(), glm::vec3(0.0f));
  if (triangles_valid()) {
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
      const std::uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
      // Unnormalised: its length is twice the triangle's area, which weights the sum.
      const glm::vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      sums[a] += face;
      sums[b] += face;
      sums[c] += face;
    }
  }
  // A vertex without any triangle area has a zero sum, which cannot be normalized. Invalid indices
  // leave every sum zero, so all normals point up.
  for (glm::vec3& n : sums) n = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0);
  set_normals(std::move(sums));
}

// An empty list passes, so GlMeshCache::get tests for that separately.
bool Mesh::triangles_valid() const {
  if (triangles_.size() % 3 != 0) return false;
  return std::all_of(triangles_.begin(), triangles_.end(),
                     [&](std::uint32_t index) { return index < vertices_.size(); });
}

}  // namespace engine
