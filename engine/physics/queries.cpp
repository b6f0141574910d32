// Ray casts, sphere casts and overlap tests. Bullet filters whole objects; a body's compound holds
// colliders of several layers, so its children are filtered again as each hit comes in.
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Longer rays lose all precision in single floats; "infinite" ones stop here.
constexpr float longest_query = 1e5f;

// Also turns away NaN, infinite and near-zero vectors, which normalize could not make into a unit
// direction. The limit is on the squared length, so anything up to about 1e-6 long fails: (1e-7,
// 0, 0) gives 1e-14.
bool valid_direction(glm::vec3 d) { return std::isfinite(glm::dot(d, d)) && glm::dot(d, d) > 1e-12f; }
}  // namespace

// The options of one query, applied in two stages. object_passes answers Bullet's needsCollision
// for a whole object; collider_passes then decides on the single collider behind a reported hit.
// The collectors hold this by reference, so it must outlive the Bullet call.
struct PhysicsWorld::QueryFilter {
  unsigned mask;
  TriggerInteraction triggers;
  const RigidBody* ignore_body;

  bool collider_passes(const Collider& c) const {
    if (ignore_body && c.body_ == ignore_body) return false;
    if (c.built_trigger_ && triggers == TriggerInteraction::ignore) return false;
    return mask_has_layer(mask, c.built_layer_);
  }
  // A single collider is decided here; a body's compound waits for its children.
  bool object_passes(const btBroadphaseProxy* proxy) const {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A rigid body can be refused here only for being the ignored one. Its colliders may differ in
    // layer and trigger flag, so testing the mask now could drop a body that has one matching
    // child.
    if (const btRigidBody* body = btRigidBody::upcast(object))
      return !ignore_body || body->getUserPointer() != ignore_body;
    const auto* c = static_cast<const Collider*>(object->getUserPointer());
    return c && collider_passes(*c);
  }
  static RigidBody* body_of(const Collider& c) { return c.body_; }
  Collider* accepted(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) const {
    // For a compound, Bullet reports the child's index in m_triangleIndex; a hit without shape
    // info passes -1. A null result tells the collector to act as if nothing was hit.
    Collider* c = collider_of(object, info ? info->m_triangleIndex : -1);
    return c && collider_passes(*c) ? c : nullptr;
  }
};

namespace {

// Gathers ray hits in one of two ways. With keep_all off, each accepted hit shortens the ray and
// replaces the last, so one nearest hit remains; with it on, the ray keeps its full length and
// hits holds one entry per collider, in no useful order.
template <class Filter>
struct RayCollector : btCollisionWorld::RayResultCallback {
  const Filter& filter;
  btVector3 from, to;
  float length;
  bool keep_all;
  std::vector<RaycastHit> hits;

  RayCollector(const Filter& f, btVector3 a, btVector3 b, float len, bool all)
      : filter(f), from(a), to(b), length(len), keep_all(all) {
    // The default convex ray test misses large boxes by centimetres; this one is exact.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.object_passes(proxy); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    Collider* c = filter.accepted(r.m_collisionObject, r.m_localShapeInfo);
    // Returning the fraction unchanged lets the ray pass through a rejected collider, so one
    // behind it can still be hit.
    if (!c) return m_closestHitFraction;
    // A local normal is a direction, so only the object's rotation is applied, not its position.
    btVector3 normal = normal_in_world ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The fraction runs from 0 to 1 along the ray: 0.25 on a 40 m ray puts the hit 10 m from the
    // origin.
    RaycastHit hit{to_glm(from.lerp(to, r.m_hitFraction)), to_glm(normal.normalized()), r.m_hitFraction * length, c,
                   Filter::body_of(*c)};
    if (!keep_all) {
      // Bullet skips whatever lies beyond this fraction, so a later hit can replace the stored one
      // without comparing distances.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      hits.assign(1, hit);
      return r.m_hitFraction;
    }
    // One hit per collider (a mesh reports every triangle): the nearest.
    auto same = std::find_if(hits.begin(), hits.end(), [&](const RaycastHit& h) { return h.collider == c; });
    if (same == hits.end()) hits.push_back(hit);
    else if (hit.distance < same->distance) *same = hit;
    // Still the full ray here; shortening it would lose the colliders further away.
    return m_closestHitFraction;
  }
};

// Collects each collider touching the probe once, whatever the number of contact points between
// them.
template <class Filter>
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const Filter& filter;
  const btCollisionObject& probe;
  std::vector<Collider*> found;

  OverlapCollector(const Filter& f, const btCollisionObject& p) : filter(f), probe(p) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.object_passes(proxy); }

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int index_a,
                           const btCollisionObjectWrapper* b, int, int index_b) override {
    // Contact tests can also report pairs that are close but apart. A positive distance is a gap;
    // zero, just touching, counts as an overlap.
    if (point.getDistance() > 0.0f) return 0;
    // Bullet may hand over the pair in either order, so the probe is recognised by address, and
    // the matching index is used below.
    bool a_is_probe = a->getCollisionObject() == &probe;
    const btCollisionObjectWrapper* other = a_is_probe ? b : a;
    // A compound's child arrives as its own wrapper, carrying the child's shape.
    auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
    if (!c) c = PhysicsWorld::collider_of(other->getCollisionObject(), a_is_probe ? index_b : index_a);
    if (c && filter.collider_passes(*c) && std::find(found.begin(), found.end(), c) == found.end())
      found.push_back(c);
    return 0;
  }
};

// Keeps the nearest hit of a moving shape, passing through the colliders listed in skipped. That
// list is held by reference and must live as long as the sweep.
template <class Filter>
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  const Filter& filter;
  const std::vector<Collider*>& skipped;
  btVector3 from, to;
  float length;
  std::optional<RaycastHit> hit;

  SweepCollector(const Filter& f, const std::vector<Collider*>& s, btVector3 a, btVector3 b, float len)
      : filter(f), skipped(s), from(a), to(b), length(len) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.object_passes(proxy); }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    Collider* c = filter.accepted(r.m_hitCollisionObject, r.m_localShapeInfo);
    // The fraction stays as it was, so a skipped collider does not hide what lies behind it.
    if (!c || std::find(skipped.begin(), skipped.end(), c) != skipped.end()) return m_closestHitFraction;
    btVector3 normal = normal_in_world
                           ? r.m_hitNormalLocal
                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = r.m_hitFraction;
    // Despite its name, m_hitPointLocal is in world space for convex sweeps. The point lies on the
    // surface that was hit, while the distance is how far the sphere's centre travelled, so the
    // two differ by the radius in a head-on hit.
    hit = RaycastHit{to_glm(r.m_hitPointLocal), to_glm(normal.normalized()), r.m_hitFraction * length, c,
                     Filter::body_of(*c)};
    return r.m_hitFraction;
  }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                unsigned layer_mask, TriggerInteraction triggers,
                                                const RigidBody* ignore_body) {
  // Written as a negated comparison so that a NaN distance is refused too.
  if (!valid_direction(direction) || !(max_distance > 0.0f)) return std::nullopt;
  // Must precede the test, since Bullet looks only at its own copies of the poses.
  sync_transforms();
  // An infinite distance has to be cut before the multiplication below: a zero direction component
  // times infinity would be NaN. Since the direction is normalized, (0, 0, 5) with distance 10
  // reaches 10 m, not 50.
  float length = std::min(max_distance, longest_query);
  btVector3 from = to_bt(origin), to = to_bt(origin + glm::normalize(direction) * length);
  QueryFilter filter{layer_mask, triggers, ignore_body};
  RayCollector<QueryFilter> collector(filter, from, to, length, false);
  bullet_->rayTest(from, to, collector);
  if (collector.hits.empty()) return std::nullopt;
  return collector.hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                  unsigned layer_mask, TriggerInteraction triggers,
                                                  const RigidBody* ignore_body) {
  if (!valid_direction(direction) || !(max_distance > 0.0f)) return {};
  sync_transforms();
  float length = std::min(max_distance, longest_query);
  btVector3 from = to_bt(origin), to = to_bt(origin + glm::normalize(direction) * length);
  QueryFilter filter{layer_mask, triggers, ignore_body};
  RayCollector<QueryFilter> collector(filter, from, to, length, true);
  bullet_->rayTest(from, to, collector);
  // Bullet reports objects in the order its broadphase visits them, so nearest-first has to be
  // made here.
  std::sort(collector.hits.begin(), collector.hits.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  // A member is not moved implicitly on return; without std::move the vector would be copied.
  return std::move(collector.hits);
}

// Works in two passes with the same filter: an overlap test at the origin lists the colliders to
// leave out, then the sweep looks for the nearest of the others. A collider that overlaps the
// start is left out for the whole path.
std::optional<RaycastHit> PhysicsWorld::sphere_cast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                    float max_distance, unsigned layer_mask,
                                                    TriggerInteraction triggers, const RigidBody* ignore_body) {
  if (!valid_direction(direction) || !(max_distance > 0.0f) || !(radius > 0.0f)) return std::nullopt;
  sync_transforms();
  QueryFilter filter{layer_mask, triggers, ignore_body};
  btSphereShape sphere(radius);
  // Whatever the sphere already overlaps at its start is not hit.
  btCollisionObject probe;
  // The probe is never added to the world; it only lends the shape and pose to contactTest, and
  // the shape must outlive it.
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(origin)));
  OverlapCollector<QueryFilter> overlapping(filter, probe);
  bullet_->contactTest(&probe, overlapping);

  float length = std::min(max_distance, longest_query);
  btVector3 from = to_bt(origin), to = to_bt(origin + glm::normalize(direction) * length);
  SweepCollector<QueryFilter> sweep(filter, overlapping.found, from, to, length);
  bullet_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), sweep, 0.0f);
  return sweep.hit;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, unsigned layer_mask,
                                                    TriggerInteraction triggers) {
  // Unlike sphere_cast, a radius of 0 is accepted and acts as a point; negative and NaN radii find
  // nothing.
  if (!(radius >= 0.0f)) return {};
  sync_transforms();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
  QueryFilter filter{layer_mask, triggers, nullptr};
  OverlapCollector<QueryFilter> collector(filter, probe);
  bullet_->contactTest(&probe, collector);
  return std::move(collector.found);
}

std::vector<Collider*> PhysicsWorld::overlap_box(glm::vec3 center, glm::vec3 half_extents, glm::quat rotation,
                                                 unsigned layer_mask, TriggerInteraction triggers) {
  sync_transforms();
  // The sign of an extent has no meaning, so (-1, 2, 3) is the same box as (1, 2, 3).
  btBoxShape box(to_bt(glm::abs(half_extents)));
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(to_bt(glm::normalize(rotation), center));
  QueryFilter filter{layer_mask, triggers, nullptr};
  OverlapCollector<QueryFilter> collector(filter, probe);
  bullet_->contactTest(&probe, collector);
  return std::move(collector.found);
}

}  // namespace engine
