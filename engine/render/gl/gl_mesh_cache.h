#pragma once
// GPU copies of meshes, keyed by mesh identity. A mesh is uploaded when first drawn and again
// after every edit; copies of meshes nobody drew for a while are freed.
#include "engine/render/mesh.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>

namespace engine {

struct GpuMesh {
  GLuint vertex_array = 0;
  GLuint vertex_buffer = 0;
  GLuint index_buffer = 0;
  GLsizei index_count = 0;
  std::uint64_t revision = 0;
  long last_used = 0;
};

class GlMeshCache {
 public:
  GlMeshCache() = default;
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  // Null for a mesh that cannot be drawn (no triangles, or indices past its vertices).
  const GpuMesh* get(const Mesh& mesh);
  // Ends a frame: frees the copies not drawn in the last few seconds.
  void end_frame();

 private:
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  long frame_ = 0;
};

// Binds the mesh's vertex array and draws its triangles.
void draw_triangles(const GpuMesh& mesh);

}  // namespace engine
