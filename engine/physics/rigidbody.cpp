/*
 * Passes a scene object's velocity, force and centre-of-mass calls on to its Bullet body, which
 * exists only while the physics world holds the component. Changed settings are not applied at
 * once: they are noticed by comparison, or marked dirty, and the next call that depends on them
 * rebuilds the body first. Poses come from the object's transform between steps and from Bullet
 * during one. Without a body, velocities read as zero and writes and forces are dropped.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

REGISTER_COMPONENT(RigidBody);

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
  // physics_ is set only while in the world, so a body already removed by on_disable is not
  // removed twice.
  if (physics_) physics_->remove_body(*this);
}

void RigidBody::on_enable() { world().service<PhysicsWorld>().add_body(*this); }

void RigidBody::on_disable() {
  if (physics_) physics_->remove_body(*this);
}

// Drag, angular drag and solver_iterations are not compared, so changing them does not cause a
// rebuild.
bool RigidBody::settings_changed() const {
  return mass != built_mass_ || is_kinematic != built_kinematic_ || use_gravity != built_gravity_ ||
         detect_collisions != built_detect_ || transform().local_scale() != built_scale_;
}

void RigidBody::ensure_built() const {
  // Building refreshes a cache; inside Bullet's step the last build stands.
  if (physics_ && (dirty_ || settings_changed()) && !physics_->stepping())
    physics_->rebuild(const_cast<RigidBody&>(*this));
}

glm::vec3 RigidBody::velocity() const { return body_ ? to_glm(body_->getLinearVelocity()) : glm::vec3(0.0f); }

void RigidBody::set_velocity(glm::vec3 velocity) {
  if (body_) body_->setLinearVelocity(to_bt(velocity));
}

glm::vec3 RigidBody::angular_velocity() const {
  return body_ ? to_glm(body_->getAngularVelocity()) : glm::vec3(0.0f);
}

void RigidBody::set_angular_velocity(glm::vec3 velocity) {
  if (body_) body_->setAngularVelocity(to_bt(velocity));
}

glm::vec3 RigidBody::velocity_at_point(glm::vec3 world_point) const {
  // Spin adds ω × r to the centre's velocity: with ω = (0, 2, 0) and a point 3 m along x from the
  // centre, it adds (0, 0, -6).
  return velocity() + glm::cross(angular_velocity(), world_point - world_center_of_mass());
}

glm::vec3 RigidBody::center_of_mass() const {
  if (com_override_) return *com_override_;
  ensure_built();
  return com_local_;
}

void RigidBody::set_center_of_mass(glm::vec3 local) {
  // An unset override equals no value, so the first call marks the body dirty even when it repeats
  // the derived centre.
  if (com_override_ == local) return;
  com_override_ = local;
  dirty_ = true;
}

void RigidBody::reset_center_of_mass() {
  if (!com_override_) return;
  com_override_.reset();
  dirty_ = true;
}

glm::vec3 RigidBody::world_center_of_mass() const {
  // Between steps the transform is the truth (it may have been written since the last step).
  if (body_ && physics_->stepping()) return to_glm(body_->getCenterOfMassPosition());
  // Must come before com_local_ is read, which a rebuild may change.
  ensure_built();
  return transform().transform_point(com_local_);
}

glm::quat RigidBody::body_rotation() const {
  if (body_ && physics_->stepping()) return to_glm(body_->getOrientation());
  return transform().rotation();
}

void RigidBody::add_force(glm::vec3 force, ForceMode mode) {
  ensure_built();  // mass and kinematic flag as set now
  if (!body_ || built_kinematic_) return;
  btRigidBody& body = *body_;
  btVector3 f = to_bt(force);
  switch (mode) {
    case ForceMode::force: body.applyCentralForce(f); break;
    // Dividing by the inverse mass multiplies by the mass: 2 m/s² on 5 kg is 2 / 0.2 = 10 N.
    case ForceMode::acceleration: body.applyCentralForce(f / body.getInvMass()); break;
    case ForceMode::impulse: body.applyCentralImpulse(f); break;
    case ForceMode::velocity_change: body.setLinearVelocity(body.getLinearVelocity() + f); break;
  }
}

void RigidBody::add_relative_force(glm::vec3 force, ForceMode mode) { add_force(body_rotation() * force, mode); }

void RigidBody::add_torque(glm::vec3 torque, ForceMode mode) {
  ensure_built();  // mass and kinematic flag as set now
  if (!body_ || built_kinematic_) return;
  btRigidBody& body = *body_;
  btVector3 t = to_bt(torque);
  switch (mode) {
    case ForceMode::force: body.applyTorque(t); break;
    case ForceMode::acceleration: {
      // τ = I·α with the world inertia tensor, so that α does not depend on the body.
      const btMatrix3x3& r = body.getWorldTransform().getBasis();
      btVector3 inv = body.getInvInertiaDiagLocal();
      // A zero inverse inertia means the body cannot turn about that axis, so it gets no torque
      // instead of a division by zero.
      btVector3 inertia(inv.x() != 0 ? 1 / inv.x() : 0, inv.y() != 0 ? 1 / inv.y() : 0, inv.z() != 0 ? 1 / inv.z() : 0);
      // Read from right to left: the torque is turned into the body's axes, scaled by the inertia
      // along each, and turned back to the world.
      body.applyTorque(r.scaled(inertia) * r.transpose() * t);
      break;
    }
    case ForceMode::impulse: body.applyTorqueImpulse(t); break;
    case ForceMode::velocity_change: body.setAngularVelocity(body.getAngularVelocity() + t); break;
  }
}

void RigidBody::add_relative_torque(glm::vec3 torque, ForceMode mode) { add_torque(body_rotation() * torque, mode); }

void RigidBody::add_force_at_position(glm::vec3 force, glm::vec3 world_point, ForceMode mode) {
  ensure_built();  // mass and kinematic flag as set now
  if (!body_ || built_kinematic_) return;
  btRigidBody& body = *body_;
  btVector3 f = to_bt(force);
  // Bullet wants the point relative to the centre of mass, along world axes; an arm of zero gives
  // no spin.
  btVector3 arm = to_bt(world_point - world_center_of_mass());
  float mass = 1.0f / body.getInvMass();
  switch (mode) {
    case ForceMode::force: body.applyForce(f, arm); break;
    case ForceMode::acceleration: body.applyForce(f * mass, arm); break;
    case ForceMode::impulse: body.applyImpulse(f, arm); break;
    case ForceMode::velocity_change: body.applyImpulse(f * mass, arm); break;
  }
}

}  // namespace engine
