/*
 * Finds the scene's input manager and the bike's own controller once at start, then passes the
 * manager on every physics step. Axis and key queries go straight to the world's input, so nothing
 * is stored here between steps.
 */
#include "motorcycles/rider_input.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "motorcycles/motorcycle_controller.h"

REGISTER_COMPONENT(KrCrossPlatformInputManager);
REGISTER_COMPONENT(UL_MotorCycleControl);

float KrCrossPlatformInputManager::GetAxis(std::string_view AxisName, bool IsRaw) const {
  return IsRaw ? world().input().axis_raw(AxisName) : world().input().axis(AxisName);
}

bool KrCrossPlatformInputManager::GetKey(engine::Key keycode) const { return world().input().key_held(keycode); }

bool KrCrossPlatformInputManager::GetKeyDown(engine::Key keycode) const {
  return world().input().key_down(keycode);
}

void UL_MotorCycleControl::on_start() {
  crossPlatformInputManager = world().find_component<KrCrossPlatformInputManager>();
  motorCycleController = get_component<UL_MotorCycleController>();
}

void UL_MotorCycleControl::fixed_tick() {
  // Only the controller is tested; the manager goes along as it was found at start.
  if (motorCycleController) motorCycleController->MotorCycleControl(crossPlatformInputManager);
}
