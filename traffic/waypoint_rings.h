#pragma once
// Rings of points for editing and display: KrPath and KrAIPath_Single hold their child points in
// order, each point of a KrAIPath_Single carrying a KrShowForwardDirection marker. No other
// component reads them.
#include "engine/core/component.h"

#include <glm/vec4.hpp>

class KrPath : public engine::Component {
 public:
  COMPONENT(KrPath)
  glm::vec4 linecolor{0.0f};
  engine::List<engine::Ref<engine::SceneObject>> nodes;  // its descendants, stored by the node pass
  FIELDS(linecolor, nodes)

  void draw_debug(engine::DebugDraw& draw) override;
};

class KrAIPath_Single : public engine::Component {
 public:
  COMPONENT(KrAIPath_Single)
  engine::Ref<engine::SceneObject> spawnnode;
  bool done = false;
  glm::vec4 linecolor{0.0f};
  bool Merg = false;      // join the last point to the first
  float Raduis = 30.0f;   // metres: each point's sphere trigger
  bool DebugMode = false; // show the points in play
  engine::List<engine::Ref<engine::SceneObject>> nodes;
  FIELDS(spawnnode, done, linecolor, Merg, Raduis, DebugMode, nodes)

  // Shows or hides the point markers and sizes the points' triggers.
  void tick() override;
  void draw_debug(engine::DebugDraw& draw) override;
};

class KrShowForwardDirection : public engine::Component {
 public:
  COMPONENT(KrShowForwardDirection)
  bool ResizeCollider = false;  // set: the point ring leaves this point's trigger alone
  engine::Ref<engine::SceneObject> mesh;
  FIELDS(ResizeCollider, mesh)

  void draw_debug(engine::DebugDraw& draw) override;

 private:
  float raylength = 6.0f;
  glm::vec4 LineColor{1.0f};
};
