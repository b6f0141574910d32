/*
 * Keeps one GPU copy per mesh id, as a vertex array with interleaved vertices and an index buffer.
 * get compares the stored revision with the mesh's, uploads when they differ, and stamps the entry
 * with the frame counter. end_frame advances that counter and erases entries whose stamp is too
 * old, so a pointer from get must not be kept past it.
 */
#include "engine/render/gl/gl_mesh_cache.h"

#include <cstddef>
#include <vector>

namespace engine {
namespace {

// An entry last used in frame 10 survives until end_frame raises the counter to 311.
constexpr long frames_kept_unused = 300;

struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

// GL ignores the name 0, so entries that never had an upload can pass through here too.
void release(const GpuMesh& gpu) {
  glDeleteVertexArrays(1, &gpu.vertex_array);
  glDeleteBuffers(1, &gpu.vertex_buffer);
  glDeleteBuffers(1, &gpu.index_buffer);
}

void upload(GpuMesh& gpu, const Mesh& mesh) {
  if (!gpu.vertex_array) {
    glGenVertexArrays(1, &gpu.vertex_array);
    glGenBuffers(1, &gpu.vertex_buffer);
    glGenBuffers(1, &gpu.index_buffer);
    glBindVertexArray(gpu.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertex_buffer);
    // The vertex array records this index buffer binding, so binding the array later brings it
    // back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.index_buffer);
    const auto attribute = [](GLuint index, GLint size, std::size_t offset) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(Vertex, position));
    attribute(1, 3, offsetof(Vertex, normal));
    attribute(2, 2, offsetof(Vertex, uv));
  }
  // Missing normals point up and missing UVs are zero, so a half-built mesh still draws.
  std::vector<Vertex> vertices(mesh.vertices().size());
  for (std::size_t i = 0; i < vertices.size(); ++i)
    vertices[i] = {mesh.vertices()[i], i < mesh.normals().size() ? mesh.normals()[i] : glm::vec3(0, 1, 0),
                   i < mesh.uvs().size() ? mesh.uvs()[i] : glm::vec2(0.0f)};
  glBindVertexArray(gpu.vertex_array);
  // The array buffer binding is not part of the vertex array, so a repeated upload must set it
  // again.
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_DYNAMIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(std::uint32_t)),
               mesh.triangles().data(), GL_DYNAMIC_DRAW);
  gpu.index_count = static_cast<GLsizei>(mesh.triangles().size());
  gpu.revision = mesh.revision();
}

}  // namespace

GlMeshCache::~GlMeshCache() {
  for (auto& [id, gpu] : meshes_) release(gpu);
}

const GpuMesh* GlMeshCache::get(const Mesh& mesh) {
  auto [it, created] = meshes_.try_emplace(mesh.id());
  GpuMesh& gpu = it->second;
  if (created || gpu.revision != mesh.revision()) {
    if (mesh.triangles().empty() || !mesh.triangles_valid()) {
      // Recording the revision spares an undrawable mesh another index scan until it is edited.
      // Buffers from an earlier upload stay for the next one.
      gpu.index_count = 0;
      gpu.revision = mesh.revision();
    } else {
      upload(gpu, mesh);
    }
  }
  gpu.last_used = frame_;
  return gpu.index_count > 0 ? &gpu : nullptr;
}

void GlMeshCache::end_frame() {
  ++frame_;
  std::erase_if(meshes_, [&](const auto& entry) {
    if (frame_ - entry.second.last_used <= frames_kept_unused) return false;
    release(entry.second);
    return true;
  });
}

void draw_triangles(const GpuMesh& mesh) {
  glBindVertexArray(mesh.vertex_array);
  glDrawElements(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine
