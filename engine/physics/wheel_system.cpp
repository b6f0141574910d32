#include "engine/physics/wheel_system.h"

#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace engine {
namespace {

// The suspension ray as the default ray cast sees the world (no triggers, no layer 2), skipping
// the wheel's own body. It asks Bullet for the exact convex ray test: the default one misses by
// centimetres on large boxes, which a stiff suspension turns into jitter.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject& own;
  Collider* collider = nullptr;

  WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject& own_body)
      : ClosestRayResultCallback(from, to), own(own_body) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != &own && ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
    Collider* c = PhysicsWorld::collider_of(result.m_collisionObject,
                                            result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1);
    if (!c || c->is_trigger || !mask_has_layer(default_raycast_mask, c->object().layer())) return m_closestHitFraction;
    collider = c;
    return ClosestRayResultCallback::addSingleResult(result, normal_in_world);
  }
};

bool cast_wheel_ray(btCollisionWorld& bullet, const btVector3& from, const btVector3& to, const btRigidBody& own,
                    GroundContact& contact) {
  WheelRay ray(from, to, own);
  bullet.rayTest(from, to, ray);
  if (!ray.collider) return false;
  contact.point = ray.m_hitPointWorld;
  contact.normal = ray.m_hitNormalWorld.normalized();
  contact.distance = from.distance(to) * ray.m_closestHitFraction;
  contact.body = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
  contact.collider = ray.collider;
  return true;
}

}  // namespace

WheelSystem::WheelSystem(World& world) : Service(world), physics_(world.service<PhysicsWorld>()) {}

void WheelSystem::add(WheelCollider& wheel) {
  if (std::find(wheels_.begin(), wheels_.end(), &wheel) != wheels_.end()) return;
  wheels_.push_back(&wheel);
  // Registered only while there are wheels, so the physics world never outlives a stale handler.
  if (!registered_) physics_.add_substep_handler(this);
  registered_ = true;
}

void WheelSystem::remove(WheelCollider& wheel) {
  std::erase(wheels_, &wheel);
  groups_.clear();
  if (wheels_.empty() && registered_) {
    physics_.remove_substep_handler(this);
    registered_ = false;
  }
}

// Copies what the components hold into the solver's models, in the frame of their body as Bullet
// has it now: the scene was just pushed to it, so the two match exactly.
void WheelSystem::before_step() {
  groups_.clear();
  std::vector<std::pair<RigidBody*, WheelCollider*>> order;
  order.reserve(wheels_.size());
  for (WheelCollider* wheel : wheels_) {
    RigidBody* body = wheel->attached_rigidbody();
    if (body && body->bullet_body() && !body->is_kinematic) {
      order.emplace_back(body, wheel);
    } else {
      wheel->model_.grounded = false;
      wheel->model_.hit = WheelHit{};
    }
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  for (auto [body, wheel] : order) {
    if (groups_.empty() || groups_.back().body != body) groups_.push_back({body, {}, false, false});
    Group& group = groups_.back();
    WheelModel& m = wheel->model_;
    const btTransform& frame = body->bullet_body()->getCenterOfMassTransform();
    const Transform& t = wheel->transform();
    m.hard_point = frame.invXform(to_bt(t.transform_point(wheel->center)));
    m.mount_rotation = frame.getRotation().inverse() * to_bt(t.rotation());
    m.radius = wheel->radius;
    m.mass = wheel->mass;
    m.suspension_distance = wheel->suspension_distance;
    m.force_app_point_distance = wheel->force_app_point_distance;
    m.damping_rate = wheel->wheel_damping_rate;
    m.spring = wheel->suspension_spring;
    m.forward_friction = wheel->forward_friction;
    m.sideways_friction = wheel->sideways_friction;
    group.inputs_changed |= m.motor_torque != wheel->motor_torque || m.brake_torque != wheel->brake_torque ||
                            m.steer_degrees != wheel->steer_angle;
    m.motor_torque = wheel->motor_torque;
    m.brake_torque = wheel->brake_torque;
    m.steer_degrees = wheel->steer_angle;
    group.models.push_back(&m);
  }
}

void WheelSystem::substep(float h) {
  for (Group& group : groups_) solve(group, h);
}

void WheelSystem::solve(Group& group, float h) {
  btRigidBody& body = *group.body->bullet_body();
  // A sleeping body stays put until someone drives, brakes or steers it.
  if (!body.isActive()) {
    if (!group.inputs_changed) return;
    body.activate();
  }
  group.inputs_changed = false;

  // Rays once per fixed step; the other sub-steps follow the planes they found.
  if (group.rays_cast) {
    solve_wheels(body, group.models, h, GroundProbe{});
    return;
  }
  group.rays_cast = true;
  solve_wheels(body, group.models, h, [&](const btVector3& from, const btVector3& to, GroundContact& contact) {
    const bool hit = cast_wheel_ray(physics_.bullet(), from, to, body, contact);
    physics_.add_debug_line(to_glm(from), to_glm(hit ? contact.point : to), hit ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0));
    return hit;
  });
}

}  // namespace engine
