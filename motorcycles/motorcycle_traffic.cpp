// The traffic motorcycle: it turns towards its node at a fixed rate and sets its velocity straight
// to the cruising speed while two wheel colliders carry it; it brakes with a heavy drag for what
// its sensor trigger finds ahead (crawling after a fast vehicle), holds at red lights, takes the
// next node by the network's advance rule and goes back to the pool by making itself dormant.
#include "engine/core/world.h"
#include "engine/math/constants.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "motorcycles/motorcycle_controller.h"
#include "traffic/waypoints.h"

#include <glm/gtx/norm.hpp>

#include <cmath>

namespace {

constexpr float cruising_drag = 0.17f;
constexpr float braking_drag = 500;

// What a contact stands for: the body the collider belongs to, else the collider's own object.
engine::Transform& sensed_transform(engine::Collider& c) {
  engine::RigidBody* body = c.attached_rigidbody();
  return body ? body->transform() : c.transform();
}

}  // namespace

void UL_MotorCycleController::traffic_step() {
  if (!TargetNode) return;
  const float dt = world().time().frame_time();

  // Turn at a fixed rate, keeping the pitch; a traffic bike never leans.
  const glm::vec3 to_node = TargetNode->position() - transform().position();
  const glm::vec3 heading = engine::rotate_towards(transform().forward(), to_node, LookAtSpeed * dt, 0);
  const float pitch = transform().euler_angles().x;
  const float yaw = engine::to_euler(engine::look_rotation(heading)).y;
  transform().set_euler_angles({pitch, yaw, 0});

  // Left behind: back to the pool. The rest of the step still runs.
  if (engine::distance(player->position(), transform().position()) > distanceapartplayer) object().set_active(false);

  // What it was braking for went back to its pool: ride on.
  if (TriggerObject && !TriggerObject->object().live()) {
    MotorRb->drag = cruising_drag;
    if (FrontWheelCol->is_grounded()) MotorRb->set_velocity(transform().forward() * NavigateSpeed * dt);
    TriggerBraking = false;
    TriggerObject.reset();
  }

  if (trafficlightctrl) {
    if (trafficlightctrl->red) {
      MotorRb->drag = braking_drag;
      return;
    }
  } else if (TriggerBraking) {
    if (!TriggerObject) return;
    const auto* ahead = TriggerObject->object().get_component<engine::RigidBody>();
    const float ahead_speed = ahead ? glm::length(ahead->velocity()) : 0.0f;
    if (ahead_speed > 10) MotorRb->set_velocity(transform().forward() * ahead_speed * 0.125f * dt);
    else MotorRb->drag = RearWheelCol->is_grounded() ? braking_drag : cruising_drag;
    return;
  }
  cruise();
}

void UL_MotorCycleController::cruise() {
  MotorRb->drag = cruising_drag;
  if (FrontWheelCol->is_grounded())
    MotorRb->set_velocity(transform().forward() * NavigateSpeed * world().time().frame_time());
}

void UL_MotorCycleController::wheel_visuals() {
  if (currentspeed < 0.09f) return;
  glm::vec3 position;
  glm::quat rotation;
  FrontWheelCol->get_world_pose(position, rotation);
  FrontWheelMesh->set_position(position);
  RearWheelCol->get_world_pose(position, rotation);
  RearWheelMesh->set_position(position);
  TotalDownWardForce += glm::length2(MotorRb->velocity()) + 1000;
  FrontWheelMesh->set_local_euler_angles({TotalDownWardForce, 0, 0});
  RearWheelMesh->set_local_euler_angles({TotalDownWardForce, 0, 0});
}

void UL_MotorCycleController::speed_cap() {
  const glm::vec3 v = MotorRb->velocity();
  currentspeed = glm::length(v) * engine::speed_factor;
  if (currentspeed > topspeed) MotorRb->set_velocity(engine::normalized(v) * (topspeed / engine::speed_factor));
}

void UL_MotorCycleController::target_update() {
  if (!TargetNode || engine::distance(transform().position(), TargetNode->position()) >= DistanceApart) return;
  // A node object without a KrNodeManager fails here, every late tick, and the target stays.
  engine::Ref<KrNodeManager> node = TargetNode->object().get_component<KrNodeManager>();
  if (advance_target_node(*this, node, optimizerandom, false)) TargetNode = node ? &node->transform() : nullptr;
}

void UL_MotorCycleController::on_trigger_enter(engine::Collider& other) {
  engine::SceneObject& entered = other.object();
  // A light's controller sits on the zone, its root or its parent; the last one found wins.
  if (entered.compare_tag("TrafficLight"))
    for (engine::SceneObject* holder : {&entered, &entered.root(), entered.parent()})
      if (holder)
        if (auto* light = holder->get_component<KrTrafficLghtCtrl>()) trafficlightctrl = light;

  if (entered.compare_tag("Player") || entered.compare_tag("AIBike") || entered.compare_tag("CommonTrigger")) {
    if (!TriggerObject) sensor_test(other);
  } else if (entered.root().name() == "AI") {
    sensor_test(other);
  }
  if (TriggerObject && TriggerObject->object().compare_tag("IgnoreTrigger")) TriggerObject.reset();
}

void UL_MotorCycleController::sensor_test(engine::Collider& other) {
  const glm::vec3 d = other.transform().position() - transform().position();
  const float ahead = glm::dot(d, transform().forward());
  const float side = glm::dot(d, transform().right());
  if (ahead > fowardsensor && std::abs(side) < sidesensor) {
    TriggerBraking = true;
    TriggerObject = &sensed_transform(other);
  }
}

void UL_MotorCycleController::on_trigger_exit(engine::Collider& other) {
  if (TriggerObject && TriggerObject == &sensed_transform(other)) {
    TriggerBraking = false;
    TriggerObject.reset();
  }
  if (trafficlightctrl) trafficlightctrl->LastVeh = &object();
  trafficlightctrl.reset();
}
