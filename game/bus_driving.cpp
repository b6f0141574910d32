/*
 * Passes the driver's input to the wheels and the wheels' poses back to the models. Torque and
 * steering are rewritten every tick from the axes, while the brake changes only on press and
 * release.
 */
#include "game/bus_driving.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

REGISTER_COMPONENT(Busengine);
REGISTER_COMPONENT(Drive);
REGISTER_COMPONENT(Brakecode);
REGISTER_COMPONENT(Centerofmass);
REGISTER_COMPONENT(Wheelcollider);

void Busengine::tick() {
  const float torque = world().input().virtual_axis("Vertical") * busspeed;
  MR->motor_torque = torque;
  ML->motor_torque = torque;
}

void Drive::tick() {
  const float h = world().input().virtual_axis("Horizontal");
  FR->steer_angle = h * steerforce;
  FL->steer_angle = h * steerforce;
  // A backsteerforce of opposite sign to steerforce turns the rear pair against the front.
  BR->steer_angle = h * backsteerforce;
  BL->steer_angle = h * backsteerforce;
}

void Brakecode::Pressed() { apply(brack, true); }
void Brakecode::NotPressed() { apply(0.0f, false); }

// Nothing here repeats the torque each tick: it is set once on all six wheels, and NotPressed
// clears it with 0.
void Brakecode::apply(float torque, bool glow) {
  for (WheelRef* wheel : {&fl, &fr, &mr, &ml, &br, &bl}) (*wheel)->brake_torque = torque;
  brekesound->set_active(glow);
  switch_model_by_model(glow);
}

void Centerofmass::on_start() {
  rb = engine::Ref<engine::RigidBody>(get_component<engine::RigidBody>());
  rb->set_center_of_mass(com);
}

// get_world_pose fills the two members, so it must run before they are applied.
void Wheelcollider::tick() {
  targetwheel->get_world_pose(wheelPosition, wheelRotation);
  transform().set_position(wheelPosition);
  transform().set_rotation(wheelRotation);
}
