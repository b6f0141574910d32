// The traffic car's frame: node check, then motor, steering balance, steering, behaviour, wheel
// alignment and regulation.
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/constants.h"
#include "engine/math/rotation.h"
#include "traffic/vehicle_ai.h"

#include <glm/gtx/norm.hpp>

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(KrVehicleAI);

void KrVehicleAI::on_create() {
  EnableAvoid = false;
  Speedmodifier = 100;
  backuptopspeed = topspeed;
  player = world().find_with_tag("Player");
  tempforce = EngineTorque;
}

void KrVehicleAI::on_start() {
  _collider.clear();
  backuptopspeed = topspeed;
  CarRb = get_component<engine::RigidBody>();
  backdrag = CarRb->angular_drag;
  CarRb->set_center_of_mass(CarRb->center_of_mass() + m_ridigbodycenterofmass);
  backupdistapart = DistanceApart;
  CarRb->solver_iterations = 10;
}

void KrVehicleAI::tick() {
  if (GetTargetUpdateMethod == TargetUpdateMethod::ByLateUpdate) return;
  node_check();
  vehicle_update();
}

void KrVehicleAI::late_tick() {
  if (GetTargetUpdateMethod == TargetUpdateMethod::ByUpdateOnly) return;
  node_check();
  vehicle_update();
}

void KrVehicleAI::node_check() {
  if (TargetNode && checkfirstdist < DistanceApart) advance_target_node(*this, TargetNode, optimizerandom, true);
}

void KrVehicleAI::vehicle_update() {
  motor();
  steering_balance();
  steering();
  behaviour();
  wheel_alignment();
  regulation();
}

void KrVehicleAI::motor() {
  if (returnmotor) {
    for (auto* wheels : {&frontwheel, &rearwheel})
      for (WheelRef& wheel : *wheels) {
        wheel->motor_torque = 0;
        wheel->brake_torque = engine::largest_float;
        CarRb->drag = BrakeDrag;
      }
    return;
  }
  engine::WheelHit hit;
  for (auto* wheels : {&frontwheel, &rearwheel})
    for (WheelRef& wheel : *wheels) {
      wheel->motor_torque = Reverse ? -1000.0f : EngineTorque * 0.5f;
      wheel->get_ground_hit(hit);
      wheel->brake_torque = 0;
      CarRb->drag = 0.5f;
    }
  // Traction control on the last wheel read: cut torque while it spins, give it back step by step
  // up to the ceiling it had at creation.
  forwardSlip = hit.forward_slip;
  const float step = TractionMultiplier * TractionFactor;
  if (std::abs(forwardSlip) >= sliplimit && EngineTorque >= 0) EngineTorque -= step;
  else if (EngineTorque < tempforce) EngineTorque += step;
  EngineTorque = std::max(EngineTorque, 0.0f);
}

void KrVehicleAI::steering_balance() {
  if (std::abs(newsteer) < 15) return;
  engine::WheelHit hit;
  for (auto* wheels : {&frontwheel, &rearwheel})
    for (WheelRef& wheel : *wheels) {
      wheel->get_ground_hit(hit);
      if (glm::length2(hit.normal) < 1e-10f) return;  // a wheel in the air
    }
  // Turns the velocity after the heading in hard turns. Yaw is read in [0, 360), so the turn
  // is skipped in the frame where the heading crosses north.
  const float yaw = transform().euler_angles().y;
  if (std::abs(OldRot - yaw) < 10)
    CarRb->set_velocity(engine::angle_axis((yaw - OldRot) * SteerBalanceFactor, {0, 1, 0}) * CarRb->velocity());
  OldRot = yaw;
}

void KrVehicleAI::steering() {
  steering_target();
  for (WheelRef& wheel : frontwheel) wheel->steer_angle = steerang;
  relativevec = transform().inverse_transform_point(Tar);
}

void KrVehicleAI::behaviour() {
  if (DisableSmartAI) return;
  // 1. Brake for the light or for what is ahead; forget what went away.
  if (!trafficlightctrl) {
    returnmotor = triggerobjectbraking;
    if (!TriggerObject) {
      Hasreversed = dontalterspeed = triggerobjectbraking = false;
      CopySpeed = false;  // only ever set with a trigger object; it may have been destroyed
    } else if (!TriggerObject->live()) {
      forget_trigger_object();
    }
  } else {
    returnmotor = trafficlightctrl->red || triggerobjectbraking;
  }
  // 2. Let go of a followed object that fell back or went away.
  if (TriggerObject) {
    const float release = EnableAvoid ? overtakedistance + 5 : RealseBrakeDistance;
    if (TriggerDistance > release || !TriggerObject->live()) {
      returntriggerstay = false;
      forget_trigger_object();
    }
  }
  // 3. Cruise, or slow for a bend to the right.
  if (!CopySpeed) {
    if (alignwithroad) return;
    if (newsteer > SharpAngleSpeed) {
      if (dontalterspeed) return;
      topspeed = SharpBendSpeed;
    } else {
      topspeed = backuptopspeed;
    }
  }
  // 4. Follow: half the speed of the body ahead, or overtake it where the road allows.
  if (!CopySpeed || !TriggerObject) return;
  const engine::RigidBody* ahead = TriggerObject->get_component<engine::RigidBody>();
  if (!ahead) return;
  if (currentspeed <= 10) {
    triggerobjectbraking = true;
    return;
  }
  topspeed = EnableAvoid ? Speedmodifier : glm::length(ahead->velocity()) * engine::speed_factor * 0.5f;
  const std::string& side_allowed = TargetNode->OverTakeType;
  if (side_allowed == "Right" || side_allowed == "Left") {
    const KrVehicleAI* other = TriggerObject->get_component<KrVehicleAI>();
    if ((other && other->IgnoreOverTake) || checkfirstdist <= 10 || !TargetNode->NextNode || !_collider.empty())
      return;
    EnableAvoid = true;
    steersign = side_allowed == "Right" ? RoadWidth : -RoadWidth;
  } else {
    EnableAvoid = false;
  }
}

void KrVehicleAI::wheel_alignment() {
  if (currentspeed < 0.09f) return;
  // A missing model stops the alignment there, quietly.
  const auto align = [](std::vector<WheelRef>& wheels, std::vector<ObjectRef>& models) {
    for (std::size_t i = 0; i < wheels.size(); ++i) {
      if (i >= models.size() || !models[i]) return false;
      glm::vec3 position;
      glm::quat rotation;
      wheels[i]->get_world_pose(position, rotation);
      models[i]->transform().set_position_and_rotation(position, rotation);
    }
    return true;
  };
  if (!frontwheelmeshes.empty() && !align(frontwheel, frontwheelmeshes)) return;
  if (!rearwheelmeshes.empty()) align(rearwheel, rearwheelmeshes);
}

void KrVehicleAI::regulation() {
  if (player && playerdist > SpawnDistance) go_back_to_pool();
}

void KrVehicleAI::go_back_to_pool() {
  cancel_invokes();
  object().set_active(false);
}

float KrVehicleAI::forward_offset(glm::vec3 point) const {
  return glm::dot(transform().forward(), point - transform().position());
}

float KrVehicleAI::lateral_offset(glm::vec3 point) const {
  return glm::dot(transform().right(), point - transform().position());
}

void KrVehicleAI::forget_trigger_object() {
  triggerobjectbraking = CopySpeed = EnableAvoid = false;
  TriggerObject.reset();
}
