/*
 * Ties a wheel component to the wheel system and turns its model state into readable values.
 * Enabling adds the wheel to the system; the getters then read model_, and disabling clears the
 * ground contact so that no old hit is reported.
 */
#include "engine/physics/wheel_collider.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/constants.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_system.h"

namespace engine {

REGISTER_COMPONENT(WheelCollider);

void WheelCollider::on_enable() { world().service<WheelSystem>().add(*this); }

void WheelCollider::on_disable() {
  if (WheelSystem* system = world().find_service<WheelSystem>()) system->remove(*this);
  model_.grounded = false;
  model_.hit = WheelHit{};
}

// From radians per second: 2π rad/s is one turn a second, or 60 rpm.
float WheelCollider::rpm() const { return model_.spin_velocity * 60.0f / (2.0f * pi); }

bool WheelCollider::get_ground_hit(WheelHit& hit) const {
  hit = model_.grounded ? model_.hit : WheelHit{};
  return model_.grounded;
}

void WheelCollider::get_world_pose(glm::vec3& position, glm::quat& rotation) const {
  const Transform& t = transform();
  const glm::quat mount = t.rotation();
  // The object's scale affects center but not the suspension length, which is only rotated.
  position = t.transform_point(center) - mount * glm::vec3(0, model_.suspension_length, 0);
  rotation = mount * glm::angleAxis(steer_angle * deg2rad, glm::vec3(0, 1, 0)) *
             glm::angleAxis(model_.spin_angle, glm::vec3(1, 0, 0));
}

RigidBody* WheelCollider::attached_rigidbody() const {
  for (SceneObject* o = &object(); o; o = o->parent())
    if (RigidBody* body = o->get_component<RigidBody>(); body && body->enabled()) return body;
  return nullptr;
}

}  // namespace engine
