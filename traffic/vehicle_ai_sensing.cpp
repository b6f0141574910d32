// What the traffic car's triggers tell it: traffic lights, the object ahead to follow or brake
// for, the bodies approaching ahead, and when to let go or back off.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/constants.h"
#include "engine/physics/physics_world.h"
#include "traffic/vehicle_ai.h"

#include <cmath>

namespace {

// Traffic is recognised by the root it is pooled under; the player and marked objects count too.
bool worth_sensing(engine::Collider& c) {
  return c.object().root().name() == "AI" || c.object().compare_tag("Player") ||
         c.object().compare_tag("CommonTrigger");
}

}  // namespace

void KrVehicleAI::on_trigger_enter(engine::Collider& other) {
  engine::SceneObject& entered = other.object();
  // 1. A light's zone: its controller sits on the zone, its root or its parent; the last one found wins.
  if (entered.compare_tag("TrafficLight")) {
    for (engine::SceneObject* holder : {&entered, &entered.root(), entered.parent()})
      if (holder)
        if (auto* light = holder->get_component<KrTrafficLghtCtrl>()) trafficlightctrl = light;
    if (trafficlightctrl) trafficlightctrl->LastVeh = &object();
  }
  // 2. Something ahead, while nothing is being followed yet.
  if (worth_sensing(other) && !TriggerObject) {
    const glm::vec3 at = entered.transform().position();
    fwddot = forward_offset(at);
    side = lateral_offset(at);
    if (!DisableSmartAI) {
      if (fwddot > fowardsensor && std::abs(side) < sidesensor) {
        engine::RigidBody* body = other.attached_rigidbody();
        TriggerObject = body ? &body->object() : &entered;
        const engine::RigidBody* ahead = TriggerObject->get_component<engine::RigidBody>();
        const float speed = ahead ? glm::length(ahead->velocity()) * engine::speed_factor : 0.0f;
        if (speed > 10) {
          CopySpeed = true;
          topspeed = speed * 0.5f;
        } else if (!CopySpeed) {
          triggerobjectbraking = returnmotor = true;
          CarRb->drag = 50;
        }
      }
      if (UseReverse && fwddot < ReverseOnCloseImpact && !Hasreversed && !trafficlightctrl)
        start_routine(ReverseRoutine(2, ReverseTime), "ReverseRoutine");
    }
  }
  // 3. Always.
  incoming_object_scan();
  callsensor = true;
}

void KrVehicleAI::incoming_object_scan() {
  _collider.clear();
  const glm::vec3 here = transform().position();
  for (engine::Collider* c : world().service<engine::PhysicsWorld>().overlap_sphere(here, DangerZone)) {
    engine::RigidBody* body = c->attached_rigidbody();
    if (!body || body == CarRb.get() || !TriggerObject || &body->object() == TriggerObject.get()) continue;
    if (forward_offset(c->transform().position()) > 0) _collider.emplace_back(c);
  }
}

void KrVehicleAI::on_trigger_exit(engine::Collider& other) {
  // A followed object without a body (a marked obstacle, say) is let go once it is clear.
  if (TriggerObject && !other.attached_rigidbody() && TriggerObject == &other.object()) {
    cancel_invokes();
    invoke_repeating("InvokeRemovePlayer", 0.1f, 5);
  }
  trafficlightctrl.reset();
  callsensor = Stop = false;
}

void KrVehicleAI::InvokeRemovePlayer() {
  if (!TriggerObject) {
    cancel_invokes();
    return;
  }
  if (glm::distance(transform().position(), TriggerObject->transform().position()) > 4) forget_trigger_object();
}

engine::Routine KrVehicleAI::ReverseRoutine(float wait, float duration) {
  co_await engine::wait_seconds(wait);
  if (Hasreversed) co_return;
  triggerobjectbraking = returnmotor = false;
  Reverse = true;
  start_routine("StopReverse", duration);
}

engine::Routine KrVehicleAI::StopReverse(float duration) {
  co_await engine::wait_seconds(duration);
  engine::log_info("stop");
  triggerobjectbraking = true;
  Reverse = false;
  Hasreversed = true;
}
