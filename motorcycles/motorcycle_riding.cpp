// The ridden motorcycle: travel direction and wheel spin every frame, and the physics step that
// drives, steers, drifts, brakes and shapes the body's motion. The body's roll rate is wiped every
// step, so lean torques move the lean by a small step each physics step instead of building up a
// roll speed, and the lean is clamped to 20 degrees either way.
#include "engine/core/world.h"
#include "engine/math/constants.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "motorcycles/motorcycle_controller.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float max_lean = 20;               // degrees either way
constexpr float backing_up_speed = 2.767912f;  // m/s: 10 speed units
constexpr float wiped = 0.000001f;           // factor that all but removes a velocity component

// The body's velocity rescaled to `length` m/s; zero when it has (almost) no direction.
void rescale_velocity(engine::RigidBody& body, float length) {
  body.set_velocity(engine::normalized(body.velocity()) * length);
}

}  // namespace

void UL_MotorCycleController::travel_direction() {
  const float d = glm::dot(transform().position() - pre_pos, fwd);
  if (d < 0) {
    pre_accel_mul = -1;
    backZ = Accel < 0 ? -1.0f : 0.0f;
  } else if (d > 0) {
    pre_accel_mul = 1;
    backZ = 0;
  } else {
    backZ = pre_accel_mul < 0 && Accel < 0 ? -1.0f : 0.0f;
  }
  FrontWheel->GetWorldPos(FrontWheelMesh, 0, pre_accel_mul);
  RearWheel->GetWorldPos(RearWheelMesh, 0, pre_accel_mul);
}

void UL_MotorCycleController::ridden_step() {
  if (LooseControl) {
    release_wheels();
    dropped_bike_torque();
    refresh_euler();
    MotorRb->angular_drag = 0.001f;
  } else {
    surface_step();
    drive();
    steering();
    drift_step(shoebrake);
    if (CurrentSpeed > 2) brake();
    body_step();
  }
  lean_clamp();
  standstill_step();
}

void UL_MotorCycleController::release_wheels() {
  // A dropped bike has no drive: without this its wheels would go on pushing and turning it with
  // the torques of the last ridden step, the front one even while the bike lies on its side.
  if (RearWheel) RearWheel->MotorTorque = 0;
  if (FrontWheel) FrontWheel->RollTorque = 0;
}

void UL_MotorCycleController::dropped_bike_torque() {
  // Whichever way it leans, the push is the same: the bike falls to one side.
  const float lean = std::abs(eulerz);
  if (lean > 0 && lean < 35) MotorRb->add_torque(-1500.0f * transform().forward());
}

void UL_MotorCycleController::refresh_euler() {
  const glm::vec3 e = transform().euler_angles();
  eulerx = wrapangle(e.x);
  eulery = wrapangle(e.y);
  eulerz = wrapangle(e.z);
}

void UL_MotorCycleController::surface_step() {
  if (!RearWheel || !surfaceDetector || !RearWheel->wheelhit.collider) return;
  const std::string& ground = RearWheel->wheelhit.collider->object().tag();
  for (const SurfacePreset& preset : surfaceDetector->SurfacePresets) {
    if (preset.SurfaceTagName != ground) continue;
    if (IsDrifting) {
      SideGrip = 1;
      CurrentFrictionForce = surfaceDetector->Driftfriction;
      continue;
    }
    add_slide_forces(preset.MaxSideRotationalForce, preset.MaxSideSlipForce, preset.MaxFowardSlipForce);
    SideGrip = SideGrip > preset.SideGrip ? SideGrip - 0.01f : preset.SideGrip;
    CurrentFrictionForce = preset.Dynamicfriction;
  }
}

void UL_MotorCycleController::add_slide_forces(float rotational, float side, float forward) {
  // The sideways and forward pushes are body-frame forces given the components of world
  // directions, so they push along those directions only while the bike heads along +Z and are
  // turned once more by its heading otherwise.
  const engine::Transform& rear = RearWheel->transform();
  MotorRb->add_force_at_position(rear.right() * -Lerp * rotational, rear.position());
  MotorRb->add_relative_force(rear.right() * Lerp * side);
  MotorRb->add_relative_force(transform().forward() * forward);
}

void UL_MotorCycleController::drive() {
  // Back throttle while still rolling forward brakes with the full forward force.
  if (RearWheel) RearWheel->MotorTorque = Accel * (backZ < 0 ? ReverseTorque : OverRallTorque);
}

void UL_MotorCycleController::steering() {
  if (!FrontWheel) return;
  if (BikeHead) {
    glm::vec3 e = BikeHead->local_euler_angles();
    e.y = NeckAngle * Lerp;
    BikeHead->set_local_euler_angles(e);
  }
  if (CurrentSpeed > 0.5f && FrontWheel->m_isgrounded) {
    const bool backing_slowly = CurrentSpeed < 10 && pre_accel_mul < 0;
    FrontWheel->RollTorque = RollTorque * Lerp * (backing_slowly ? -1.0f : 1.0f);
  }
}

void UL_MotorCycleController::drift_step(float brake) {
  const glm::quat rotation = transform().rotation();
  RotationDifference = Lerp != 0 ? surfaceDetector->RotationDifferenceLimit : engine::angle_between(oldrot, rotation);
  if (CurrentSpeed <= DriftSpeed) {
    IsDrifting = false;
  } else if ((brake > 0 && Accel != 0) || IsDrifting) {
    IsDrifting = true;
    if (CurrentSpeed < KillDriftSpeed || Accel < 0 || RotationDifference < surfaceDetector->RotationDifferenceLimit) {
      IsDrifting = false;
    } else if (RearWheel) {
      add_slide_forces(surfaceDetector->MaxSideRotationalForce, surfaceDetector->MaxSideSlipForce,
                       surfaceDetector->MaxFowardSlipForce);
    }
  }
  oldrot = rotation;
}

void UL_MotorCycleController::brake() {
  FrontWheel->ApplyBrake(Braketorque, pre_accel_mul * shoebrake);
  RearWheel->ApplyBrake(Braketorque, pre_accel_mul * shoebrake);
}

void UL_MotorCycleController::body_step() {
  refresh_euler();
  if (!LooseControl) {
    const auto lean_torque = [&](float t) { MotorRb->add_relative_torque({0, 0, t}); };
    const bool steering = Lerp != 0;
    if (steering && CurrentSpeed > 5) {
      lean_torque(-Lerp * SideLerpTorque);
    } else if (steering || std::abs(eulerz) > 3) {
      if (eulerz > 3) lean_torque(-Balancingforce);
      if (eulerz < -3) lean_torque(Balancingforce);
    } else {
      if (eulerz > 0) lean_torque(-50);
      if (eulerz < 0) lean_torque(50);
    }
  }
  grip_step();
  speed_step();

  const glm::vec3 spin = transform().inverse_transform_direction(MotorRb->angular_velocity());
  const float roll_factor = LooseControl ? 1.0f : 0.0000000001f;
  float yaw_factor = wiped;
  if (CurrentSpeed > 0.5f) {
    waituntilrotstop = 0;
    SeizeRot = true;
    MotorRb->angular_drag = 5;
    yaw_factor = Lerp != 0 ? 0.999f : CurrentFrictionForce;
  } else if (LooseControl) {
    MotorRb->angular_drag = 0.001f;
  } else if (SeizeRot) {
    MotorRb->angular_drag = both_wheels_grounded() ? 1000.0f : 0.01f;
    SeizeRot = false;
  } else if (CurrentRotateSpeed < 0.1f) {
    if (waituntilrotstop < 100) waituntilrotstop += world().time().frame_time();
    if (waituntilrotstop > 2) MotorRb->angular_drag = 5;
  } else {
    if (std::abs(eulerz) < 3) waituntilrotstop = 0;
    MotorRb->angular_drag = both_wheels_grounded() ? 1000.0f : 0.01f;
  }
  MotorRb->set_angular_velocity(transform().transform_direction({spin.x, spin.y * yaw_factor, spin.z * roll_factor}));
}

void UL_MotorCycleController::grip_step() {
  const glm::vec3 world_velocity = MotorRb->velocity();
  glm::vec3 v = transform().inverse_transform_direction(world_velocity);
  const float grip = IsDrifting ? surfaceDetector->SideGrip : SideGrip;
  if (Accel == 0 && glm::length(world_velocity) < 2) v.z *= wiped;
  v.x *= grip;
  if (CurrentSpeed < 2 && !IsDrifting) v.x *= 0.0001f;
  MotorRb->set_velocity(transform().transform_direction(v));
  speed_step();
}

void UL_MotorCycleController::speed_step() {
  const glm::vec3 v = MotorRb->velocity();
  CurrentSpeed = std::sqrt(v.x * v.x + v.z * v.z) * engine::speed_factor;
  CurrentRotateSpeed = glm::length(MotorRb->angular_velocity()) * engine::speed_factor;

  float turn_cap = 15;
  if (IsDrifting) turn_cap = 5;
  else if (CurrentSpeed > 70) turn_cap = 2;
  else if (CurrentSpeed > 50 && CurrentSpeed < 70) turn_cap = 5;

  if (glm::length(v) > 10) {
    if (CurrentSpeed > TopSpeed) rescale_velocity(*MotorRb, TopSpeed / engine::speed_factor);
  } else if (pre_accel_mul < 0) {
    turn_cap = 0.9f;
    if (CurrentSpeed > 10) rescale_velocity(*MotorRb, backing_up_speed);
  }
  if (CurrentRotateSpeed > turn_cap)
    MotorRb->set_angular_velocity(engine::normalized(MotorRb->angular_velocity()) * (turn_cap / engine::speed_factor));
}

void UL_MotorCycleController::lean_clamp() {
  glm::vec3 e = transform().euler_angles();
  if (!LooseControl) e.z = ClampingAngleAt(e.z, -max_lean, max_lean);
  transform().set_euler_angles(e);
}

void UL_MotorCycleController::standstill_step() {
  if (CurrentSpeed >= 0.1f) return;
  if (Accel != 0 || LooseControl) {
    MotorRb->drag = backbodydrag;
    return;
  }
  if (FrontWheel->m_isgrounded || RearWheel->m_isgrounded) {
    glm::vec3 e = transform().euler_angles();
    e.z = 0;
    transform().set_euler_angles(e);
  }
  MotorRb->drag = both_wheels_grounded() ? 50.0f : backbodydrag;
}

bool UL_MotorCycleController::both_wheels_grounded() const {
  return FrontWheel->m_isgrounded && RearWheel->m_isgrounded;
}
