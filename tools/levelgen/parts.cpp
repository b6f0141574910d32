/*
 * Turns requests for shapes, looks and colliders into component JSON on a SceneWriter. The
 * functions that create an object do so first and then attach components through the id they get
 * back. The others need the id of an existing object, because SceneWriter throws for an unknown
 * one.
 */
#include "tools/levelgen/parts.h"

namespace levelgen {

glm::vec4 rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

void add_mesh(SceneWriter& w, int id, const std::string& shape, glm::vec3 size, const Look& look) {
  Json material{{"color", SceneWriter::vec(look.color)}};
  // The comparison covers all four channels, so a black emissive colour with a non-zero alpha is
  // still written.
  if (look.emissive != glm::vec4(0.0f)) material["emissive"] = SceneWriter::vec(look.emissive);
  w.component(id, "MeshRenderer", {{"mesh", {{"shape", shape}, {"size", SceneWriter::vec(size)}}},
                                   {"material", material}});
}

int visual(SceneWriter& w, int parent, const std::string& name, const std::string& shape, glm::vec3 size,
           const Look& look, const Pose& pose) {
  const int id = w.object(name, parent, pose);
  add_mesh(w, id, shape, size, look);
  return id;
}

void add_box_collider(SceneWriter& w, int id, glm::vec3 size, glm::vec3 center, bool trigger) {
  Json fields{{"size", SceneWriter::vec(size)}};
  if (center != glm::vec3(0.0f)) fields["center"] = SceneWriter::vec(center);
  if (trigger) fields["is_trigger"] = true;
  w.component(id, "BoxCollider", fields);
}

void add_ground_plane(SceneWriter& w, int id, float half_size) {
  const float h = half_size;
  // Both triangles wind so that their edge cross product points to +Y. Reordering the vertices or
  // indices would flip that. A half_size of 50 gives a 100 by 100 square.
  w.component(id, "MeshCollider",
              {{"vertices", Json::array({SceneWriter::vec({-h, 0, -h}), SceneWriter::vec({-h, 0, h}),
                                          SceneWriter::vec({h, 0, h}), SceneWriter::vec({h, 0, -h})})},
               {"triangles", Json::array({0, 1, 2, 2, 3, 0})}});
}

int solid_box(SceneWriter& w, int parent, const std::string& name, const Pose& pose, glm::vec3 size,
              const Look& look) {
  const int id = w.object(name, parent, pose);
  add_mesh(w, id, "box", size, look);
  add_box_collider(w, id, size);
  return id;
}

}  // namespace levelgen
