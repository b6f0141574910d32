/*
 * Supplies the mesh a renderer draws, building it on first use and again when the description no
 * longer equals the one it was built from. A run-time mesh stops those rebuilds until it is
 * replaced by null. Enabling and disabling add the renderer to the render system and take it off.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

REGISTER_COMPONENT(MeshRenderer);

const std::shared_ptr<Mesh>& MeshRenderer::shared_mesh() const {
  if (!runtime_mesh_ && (!mesh_ || !(built_from_ == mesh))) {
    mesh_ = std::make_shared<Mesh>(build_mesh(mesh));
    built_from_ = mesh;
  }
  return mesh_;
}

const Mesh& MeshRenderer::current_mesh() const { return *shared_mesh(); }

void MeshRenderer::set_shared_mesh(std::shared_ptr<Mesh> shared) {
  runtime_mesh_ = shared != nullptr;
  mesh_ = std::move(shared);
}

Mesh& MeshRenderer::writable_mesh() {
  // Makes sure mesh_ is set before its owners are counted.
  shared_mesh();
  if (mesh_.use_count() > 1) mesh_ = std::make_shared<Mesh>(*mesh_);
  // Edits must not be undone by a rebuild from the description.
  runtime_mesh_ = true;
  return *mesh_;
}

Bounds MeshRenderer::world_bounds() const { return current_mesh().bounds().transformed(transform().local_to_world()); }

void MeshRenderer::on_enable() { world().service<RenderSystem>().add(*this); }

void MeshRenderer::on_disable() {
  visible_ = false;
  if (auto* system = world().find_service<RenderSystem>()) system->remove(*this);
}

}  // namespace engine
