/*
 * Holds the body up at one wheel. Each physics step casts the ground ray, places the visible
 * wheel, then pushes the body from the hit distance and the torques the controller has set. The
 * compression of one grounded step is kept to work out the damper speed in the next.
 */
#include "motorcycles/suspension.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/debug_draw.h"

#include <glm/gtx/norm.hpp>

REGISTER_COMPONENT(Ul_Suspension);

void Ul_Suspension::on_start() {
  // The wheel sits on a child of the body, or one level deeper; failing both, the root carries it.
  engine::SceneObject* parent = object().parent();
  engine::SceneObject* grandparent = parent ? parent->parent() : nullptr;
  if (parent && parent->get_component<engine::RigidBody>()) MotorRb = parent->get_component<engine::RigidBody>();
  else if (grandparent && grandparent->get_component<engine::RigidBody>())
    MotorRb = grandparent->get_component<engine::RigidBody>();
  else MotorRb = object().root().get_component<engine::RigidBody>();
  // Replaces the field's initial value: 0.25 + 0.3 gives a 0.55 m ray. A radius or rest length
  // changed after start does not change it.
  wheelheight = WheelRaduis + RestLenght;
}

void Ul_Suspension::fixed_tick() {
  const glm::vec3 origin = transform().position();
  const glm::vec3 up = transform().up();
  const auto hit = world().service<engine::PhysicsWorld>().raycast(origin, -up, wheelheight, engine::all_layers,
                                                                   engine::TriggerInteraction::ignore);
  m_isgrounded = hit.has_value();
  wheelhit = hit ? SuspensionHit{hit->point, hit->distance, hit->collider} : SuspensionHit{};

  if (WheelMesh) {
    if (m_isgrounded) WheelMesh->set_position(wheelhit.point + up * wheelheight);
    else WheelMesh->set_position(origin - up * SuspensionDistance);
  }
  if (m_isgrounded) {
    spring_force();
    drive_force();
  }
  // Applied outside the ground test, so a RollTorque left set goes on turning the body in the air.
  MotorRb->add_relative_torque({0, RollTorque, 0});
}

void Ul_Suspension::spring_force() {
  PreLenght = CurrentLenght;
  // A hit at 0.45 m gives 0.3 - (0.45 - 0.25) = 0.10 m of compression, and so a spring force of
  // 2000 N. At the ray's full 0.55 m it is zero.
  CurrentLenght = RestLenght - (wheelhit.distance - WheelRaduis);
  SpringVelocity = (CurrentLenght - PreLenght) / engine::Time::fixed_step;
  SpringForce = SpringConstant * CurrentLenght;
  Damperforce = DamperConstant * SpringVelocity;
  totalforce = transform().up() * (SpringForce + Damperforce);
  MotorRb->add_force_at_position(totalforce, transform().position());
}

void Ul_Suspension::drive_force() { MotorRb->add_relative_force({0, 0, MotorTorque}); }

void Ul_Suspension::GetWorldPos(const engine::Ref<engine::Transform>& _WheelMesh, float /*angle*/,
                                float Acceleration) {
  WheelMesh = _WheelMesh;
  if (MotorTorque == 0) {
    const float rolled = glm::length2(MotorRb->velocity());
    if (Acceleration > 0) TotalDownWardForce += rolled;
    else if (Acceleration < 0) TotalDownWardForce -= rolled;
  }
  // A drive force of 500 N turns the wheel by 500 / 0.25 / 10 = 200 degrees per call.
  TotalDownWardForce += MotorTorque / WheelRaduis / 10;
  _WheelMesh->set_local_euler_angles({TotalDownWardForce, 0, 0});
}

// A positive `Dir` pushes the body back and a negative one forward; its size scales the force as
// well, which is how the controller passes the brake input.
void Ul_Suspension::ApplyBrake(float BrakeTorque, float Dir) { MotorRb->add_relative_force({0, 0, -BrakeTorque * Dir}); }

void Ul_Suspension::draw_debug(engine::DebugDraw& draw) {
  draw.ray(transform().position(), -transform().up() * (RestLenght + WheelRaduis), {1, 0, 0});
}
