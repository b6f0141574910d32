/*
 * Holds bare pointers to cameras and renderers it does not own; components add and remove
 * themselves, and add() ignores one already listed. end_frame() reads both lists and writes each
 * renderer's visible flag, which the renderer reports later.
 */
#include "engine/render/render_system.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>

namespace engine {

Camera* RenderSystem::main_camera() const {
  Camera* best = nullptr;
  // The list is in the order the cameras came live, so scene order has to be compared explicitly.
  for (Camera* c : cameras_)
    if (c->is_main && (!best || c->object().scene_order() < best->object().scene_order())) best = c;
  return best;
}

Camera* RenderSystem::top_camera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_)
    if (!best || c->depth > best->depth ||
        (c->depth == best->depth && c->object().scene_order() > best->object().scene_order()))
      best = c;
  return best;
}

void RenderSystem::end_frame() {
  // One frustum per camera, built once and reused for all renderers. With no camera the list is
  // empty, any_of gives false and nothing counts as visible.
  std::vector<Frustum> views;
  views.reserve(cameras_.size());
  for (Camera* c : cameras_) views.emplace_back(c->projection_matrix(aspect_) * c->view_matrix());
  for (MeshRenderer* r : renderers_) {
    const Bounds box = r->world_bounds();
    r->visible_ = std::any_of(views.begin(), views.end(), [&](const Frustum& f) { return f.intersects(box); });
  }
}

void RenderSystem::scene_unloaded() {
  cameras_.clear();
  renderers_.clear();
}

void RenderSystem::add(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}
void RenderSystem::remove(Camera& camera) { std::erase(cameras_, &camera); }

void RenderSystem::add(MeshRenderer& renderer) {
  if (std::find(renderers_.begin(), renderers_.end(), &renderer) == renderers_.end()) renderers_.push_back(&renderer);
}
void RenderSystem::remove(MeshRenderer& renderer) { std::erase(renderers_, &renderer); }

Camera* main_camera(World& world) {
  const RenderSystem* system = world.find_service<RenderSystem>();
  return system ? system->main_camera() : nullptr;
}

}  // namespace engine
