#pragma once
// One wheel of a ridden motorcycle: a ray from the wheel object down to the ground, a spring and
// damper pushing the body up at the wheel, the drive force of the wheel and the steering torque
// about the body's up axis. The motorcycle controller writes MotorTorque and RollTorque and hands
// over the visible wheel, which the wheel spins and places: on the ground it stands a ray's length
// (WheelRaduis + RestLenght) above the hit, so wheel models are made that big.
#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

#include <glm/vec3.hpp>

// The last ground ray hit; an empty collider means the ray hit nothing.
struct SuspensionHit {
  glm::vec3 point{0.0f};
  float distance = 0;
  engine::Ref<engine::Collider> collider;
  RECORD_FIELDS(point, distance, collider)
};

class Ul_Suspension : public engine::Component {
 public:
  COMPONENT(Ul_Suspension)
  float WheelRaduis = 0.25f;
  float RestLenght = 0.3f;
  float SuspensionDistance = 0.02f;  // drop of the visible wheel while airborne
  float SpringConstant = 20000;
  float DamperConstant = 2000;
  bool m_isgrounded = false;
  float MotorTorque = 0;  // a force along the body's forward, N
  float RollTorque = 0;   // about the body's up, N·m
  SuspensionHit wheelhit;
  engine::Ref<engine::RigidBody> MotorRb;
  float TotalDownWardForce = 0;  // spin angle of the visible wheel, degrees, never wrapped
  float wheelheight = 1.13f;     // ray length
  float PreLenght = 0;
  float CurrentLenght = 0;  // spring compression, m
  float SpringVelocity = 0;
  float SpringForce = 0;
  float Damperforce = 0;
  glm::vec3 totalforce{0.0f};
  engine::Ref<engine::Transform> WheelMesh;
  FIELDS(WheelRaduis, RestLenght, SuspensionDistance, SpringConstant, DamperConstant, m_isgrounded, MotorTorque,
         RollTorque, wheelhit, MotorRb, TotalDownWardForce, wheelheight, PreLenght, CurrentLenght, SpringVelocity,
         SpringForce, Damperforce, totalforce, WheelMesh)

  // After the rider input and the controller: a step's torques reach the body in the same step.
  int execution_order() const override { return 1; }

  void on_start() override;
  void fixed_tick() override;
  void draw_debug(engine::DebugDraw& draw) override;

  // Hands the visible wheel over and spins it: by the drive force, or while it is not driven by
  // the body's squared speed in the direction of travel (`Acceleration`'s sign). `angle` is unused.
  void GetWorldPos(const engine::Ref<engine::Transform>& _WheelMesh, float angle, float Acceleration);
  // A braking force against the body's forward, times `Dir` (the direction of travel).
  void ApplyBrake(float BrakeTorque, float Dir);

 private:
  void spring_force();
  void drive_force();
};
