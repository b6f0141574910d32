#pragma once
// Draws a mesh with a material. The mesh comes from the `mesh` description unless a run-time mesh
// was given; meshes given to several renderers are shared until one of them is written to.
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/procedural_mesh.h"

#include <memory>

namespace engine {

class MeshRenderer : public Component {
 public:
  COMPONENT(MeshRenderer)
  MeshDescription mesh;
  Material material;
  bool cast_shadows = true;
  FIELDS(mesh, material, cast_shadows)

  // What is drawn: the run-time mesh, or the one built from the description (rebuilt when the
  // description has changed).
  const Mesh& current_mesh() const;
  // Replaces the description by a run-time mesh, shared with whoever else holds it.
  void set_shared_mesh(std::shared_ptr<Mesh> mesh);
  const std::shared_ptr<Mesh>& shared_mesh() const;
  // The mesh for editing; copied first if anyone else shares it, so their look does not change.
  Mesh& writable_mesh();

  // The mesh's bounds moved by the object's transform.
  Bounds world_bounds() const;

  // Inside the view of some enabled camera on a live object in the last rendered frame. False
  // before the first frame, and at once for a disabled renderer or a dormant object.
  bool is_visible() const { return visible_ && live_and_enabled(); }

  void on_enable() override;
  void on_disable() override;

 private:
  friend class RenderSystem;
  mutable std::shared_ptr<Mesh> mesh_;
  mutable MeshDescription built_from_;
  bool runtime_mesh_ = false;
  bool visible_ = false;
};

}  // namespace engine
