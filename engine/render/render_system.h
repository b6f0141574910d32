#pragma once
// Keeps the enabled cameras and renderers of live objects and, at the end of every frame, marks
// each renderer visible when its world bounds meet the view of any of those cameras. Pure
// geometry: it runs the same with or without a window.
#include "engine/core/service.h"

#include <vector>

namespace engine {

class Camera;
class MeshRenderer;
class World;

class RenderSystem : public Service {
 public:
  using Service::Service;

  // Width / height of the screen the cameras draw to; 16:9 until a window says otherwise.
  void set_aspect(float aspect) { aspect_ = aspect; }
  float aspect() const { return aspect_; }

  // Enabled components on live objects, in the order they came live.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  // The first enabled camera flagged main on a live object, in scene order; null if none.
  Camera* main_camera() const;
  // The camera whose picture is on screen: the greatest depth, the later in scene order on a tie.
  Camera* top_camera() const;

  void end_frame() override;
  void scene_unloaded() override;

  // Bookkeeping called by the components as they come live and go.
  void add(Camera& camera);
  void remove(Camera& camera);
  void add(MeshRenderer& renderer);
  void remove(MeshRenderer& renderer);

 private:
  float aspect_ = 16.0f / 9.0f;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> renderers_;
};

// The main camera of the world, or null (no camera ever came live).
Camera* main_camera(World& world);

}  // namespace engine
