#pragma once
// A side sensor trigger: raised while an obstacle is inside it.
#include "engine/core/component.h"

class KrSideSensors : public engine::Component {
 public:
  COMPONENT(KrSideSensors)
  bool avoid = false;
  FIELDS(avoid)

  // Raised by an object tagged "Obstacles"; any object leaving lowers it.
  void on_trigger_enter(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;
};
