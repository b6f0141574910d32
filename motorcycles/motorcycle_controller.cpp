// The motorcycle's set-up, its callbacks by mode, rider input and the angle helpers.
#include "motorcycles/motorcycle_controller.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "motorcycles/rider_input.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(UL_MotorCycleController);

void UL_MotorCycleController::on_start() {
  MotorRb = get_component<engine::RigidBody>();
  // The player is found by tag once, at start, so the scene needs an object tagged "Player" by
  // then.
  player = &engine::Ref<engine::SceneObject>(world().find_with_tag("Player"))->transform();
  MotorRb->drag = 0.17f;
  // Copies the 0.17 just set, so this has to follow the assignment to the body.
  backbodydrag = MotorRb->drag;
  MotorRb->angular_drag = 5;
}

void UL_MotorCycleController::tick() {
  if (GetControllerType == ControllerType::PlayerCotrol) travel_direction();
}

void UL_MotorCycleController::late_tick() {
  if (GetControllerType == ControllerType::PlayerCotrol) {
    pre_pos = transform().position();
    fwd = transform().forward();
  } else {
    target_update();
  }
}

void UL_MotorCycleController::fixed_tick() {
  if (GetControllerType == ControllerType::PlayerCotrol) {
    ridden_step();
  } else {
    traffic_step();
    wheel_visuals();
    speed_cap();
  }
}

// Only stores the three axis values and applies no force; the brake comes from the axis named
// "Jump".
void UL_MotorCycleController::MotorCycleControl(
    const engine::Ref<KrCrossPlatformInputManager>& crossPlatformInputManager) {
  Accel = crossPlatformInputManager->GetAxis("Vertical", false);
  Lerp = crossPlatformInputManager->GetAxis("Horizontal", false);
  shoebrake = crossPlatformInputManager->GetAxis("Jump", false);
}

// Negative angles first move into 0..360, then each half is held to its own limit. With limits -30
// and 30, 40 becomes 30, while -50 becomes 310 and is raised to 330, which is -30.
float UL_MotorCycleController::ClampingAngleAt(float angle, float from, float to) {
  if (angle < 0) angle += 360;
  if (angle > 180) return std::max(angle, from + 360);
  return std::min(angle, to);
}

// For example, 630 leaves a remainder of 270, which becomes -90; 180 itself stays 180.
float UL_MotorCycleController::wrapangle(float angle) {
  angle = std::fmod(angle, 360.0f);
  return angle > 180 ? angle - 360 : angle;
}
