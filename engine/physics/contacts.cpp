// Contact callbacks after each physics step: the touching collider pairs come from Bullet's
// contact manifolds (narrow phase, not bounds), the tracker compares them with the last step's,
// and each event goes to the components of both colliders' objects and their bodies' objects.
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <btBulletCollisionCommon.h>

namespace engine {
namespace {
const glm::vec3 contact_color{1.0f, 0.2f, 0.2f};
constexpr float contact_line_length = 0.25f;
}  // namespace

void PhysicsWorld::dispatch_contacts() {
  contacts_.begin_step();
  for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
    for (int j = 0; j < manifold->getNumContacts(); ++j) {
      const btManifoldPoint& point = manifold->getContactPoint(j);
      // Manifolds keep points a little apart too; only overlapping shapes touch.
      if (point.getDistance() > 0.0f) continue;
      Collider* a = collider_of(manifold->getBody0(), point.m_index0);
      Collider* b = collider_of(manifold->getBody1(), point.m_index1);
      if (!a || !b || a == b) continue;
      ContactPoint contact{to_glm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f),
                           to_glm(point.m_normalWorldOnB), point.getDistance()};
      contacts_.add({a, a->serial_}, {b, b->serial_}, a->built_trigger_ || b->built_trigger_, contact);
    }
  }
  const auto& events = contacts_.end_step();
  if (debug_enabled_)
    for (const ContactTracker::Pair& pair : contacts_.pairs())
      for (const ContactPoint& c : pair.contacts) {
        debug_contacts_.push_back(c);
        debug_lines_.push_back({c.point, c.point + c.normal * contact_line_length, contact_color});
      }
  dispatching_ = true;
  for (const ContactTracker::Event& event : events) deliver(event);
  dispatching_ = false;
}

void PhysicsWorld::deliver(const ContactTracker::Event& event) {
  const ContactTracker::Pair& pair = *event.pair;
  // A collider that left the world (or changed its part) since the step sends nothing more. Once
  // an event starts, both sides get it; dormant receivers are skipped by the world.
  if (collider_by_serial(pair.first.serial) != pair.first.collider ||
      collider_by_serial(pair.second.serial) != pair.second.collider)
    return;
  Collider& a = *pair.first.collider;
  Collider& b = *pair.second.collider;
  using Kind = ContactTracker::Kind;
  if (event.kind == Kind::collision_enter) {
    auto velocity = [](const Collider& c) { return c.body_ ? c.body_->step_start_velocity_ : glm::vec3(0.0f); };
    Collision for_a{&b, b.body_, &b.object(), velocity(b) - velocity(a), pair.contacts};
    Collision for_b{&a, a.body_, &a.object(), velocity(a) - velocity(b), pair.contacts};
    for (ContactPoint& c : for_b.contacts) c.normal = -c.normal;
    notify(a, "on_collision_enter", [&](Component& c) { c.on_collision_enter(for_a); });
    notify(b, "on_collision_enter", [&](Component& c) { c.on_collision_enter(for_b); });
    return;
  }
  const char* name = event.kind == Kind::trigger_enter  ? "on_trigger_enter"
                     : event.kind == Kind::trigger_stay ? "on_trigger_stay"
                                                        : "on_trigger_exit";
  auto call_with = [kind = event.kind](Collider* other) {
    return [kind, other](Component& c) {
      if (kind == Kind::trigger_enter) c.on_trigger_enter(*other);
      else if (kind == Kind::trigger_stay) c.on_trigger_stay(*other);
      else c.on_trigger_exit(*other);
    };
  };
  notify(a, name, call_with(&b));
  notify(b, name, call_with(&a));
}

void PhysicsWorld::notify(Collider& receiver, std::string_view callback,
                          const std::function<void(Component&)>& call) {
  SceneObject& own = receiver.object();
  SceneObject* body_object = receiver.body_ ? &receiver.body_->object() : nullptr;
  world().send(own, callback, call);
  if (body_object && body_object != &own) world().send(*body_object, callback, call);
}

}  // namespace engine
