#pragma once
// Building blocks shared by the bus and the levels: visible shapes and static colliders.
#include "tools/levelgen/scene_writer.h"

namespace levelgen {

struct Look {
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
  glm::vec4 emissive{0.0f, 0.0f, 0.0f, 0.0f};
};

// A child object drawing a procedural shape ("box", "cylinder", "sphere", "plane").
int visual(SceneWriter& w, int parent, const std::string& name, const std::string& shape, glm::vec3 size,
           const Look& look, const Pose& pose = {});
// A mesh renderer on the object itself.
void add_mesh(SceneWriter& w, int id, const std::string& shape, glm::vec3 size, const Look& look);
// A solid or trigger box collider on the object.
void add_box_collider(SceneWriter& w, int id, glm::vec3 size, glm::vec3 center = {}, bool trigger = false);
// A flat static ground of two triangles on the object's XZ plane. Rays on triangles stay exact
// far from the origin, where a huge box's ray test drifts by centimetres.
void add_ground_plane(SceneWriter& w, int id, float half_size);
// A static box with a look and a collider, e.g. a building or a barrier.
int solid_box(SceneWriter& w, int parent, const std::string& name, const Pose& pose, glm::vec3 size,
              const Look& look);

glm::vec4 rgb(int r, int g, int b);

}  // namespace levelgen
