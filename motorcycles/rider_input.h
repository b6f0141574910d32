#pragma once
// Rider input: the scene's one input manager forwards queries to the engine's own input, and the
// rider input component on a bike feeds the controller from it every physics step.
#include "engine/core/component.h"
#include "engine/input/keys.h"

#include <string_view>

class UL_MotorCycleController;

class KrCrossPlatformInputManager : public engine::Component {
 public:
  COMPONENT(KrCrossPlatformInputManager)

  // The raw axis (−1, 0 or 1 for keys) when IsRaw is set, else the smoothed one.
  float GetAxis(std::string_view AxisName, bool IsRaw) const;
  bool GetKey(engine::Key keycode) const;      // held
  bool GetKeyDown(engine::Key keycode) const;  // went down this frame
};

class UL_MotorCycleControl : public engine::Component {
 public:
  COMPONENT(UL_MotorCycleControl)
  engine::Ref<KrCrossPlatformInputManager> crossPlatformInputManager;
  engine::Ref<UL_MotorCycleController> motorCycleController;
  FIELDS(crossPlatformInputManager, motorCycleController)

  // Input first, so the controller and its wheels use this step's input.
  int execution_order() const override { return -1; }

  void on_start() override;
  void fixed_tick() override;
};
