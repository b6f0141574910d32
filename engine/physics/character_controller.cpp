// The character controller's move, in three sweeps of its capsule through the Bullet world:
// up (the rise asked for, plus the step offset when walking on the ground), sideways with
// sliding, then down (the step taken back, plus the fall asked for). A step that lands the
// capsule on something higher than the step offset, or on ground too steep to walk, is refused:
// the move is made again without it.
//
// The capsule keeps `skin_width` from what it meets, measured across the surface, and anything
// within that gap counts as touched, so a capsule resting on the floor or a slope stays grounded.
// The controller never pushes bodies. Before a move it steps out of static colliders and
// kinematic bodies it overlaps; dynamic ones are left for the physics step to push away.
#include "engine/physics/character_controller.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {

REGISTER_COMPONENT(CharacterController);

namespace {

constexpr glm::vec3 up{0.0f, 1.0f, 0.0f};
constexpr int max_slides = 4;       // sweeps of one sideways move
constexpr int max_recoveries = 4;   // push-outs before a move
constexpr float facing = 1e-3f;     // hits whose normal turns less than this toward the motion are passed
constexpr float shortest = 1e-5f;   // motions shorter than this are done
// Sweeps look ahead far enough to find the skin's gap to surfaces met at this cosine or more.
constexpr float least_across = 0.2f;
// A capsule resting exactly the skin away still touches (a step taken back lands it there).
constexpr float touch_tolerance = 1e-3f;
// The probe under a steep-looking landing: on a step's edge the contact normal slants, but the
// step's top just beyond the edge is level.
constexpr float probe_reach = 0.02f, probe_height = 0.05f;

}  // namespace

struct CharacterController::Hit {
  float travel = 0.0f;    // how far the capsule may go, skin kept
  float contact = 0.0f;   // how far along the motion the shapes touch
  bool hit = false;       // something within the motion and the skin beyond it
  glm::vec3 normal{0.0f};  // from the obstacle toward the capsule
  glm::vec3 point{0.0f};
};

// The sweeps and overlap tests of one move. Obstacles are the solid colliders the layer matrix
// lets the character's layer meet, bodies that detect collisions, and nothing of the character's
// own hierarchy.
class CharacterController::Sweeper {
 public:
  Sweeper(const CharacterController& self, PhysicsWorld& physics, const btCapsuleShape& shape)
      : self_(self),
        physics_(physics),
        shape_(shape),
        rotation_(to_bt(self.transform().rotation())),
        skin_(std::max(self.skin_width, 0.0f)),
        walkable_cos_(std::cos(glm::radians(std::clamp(self.slope_limit, 0.0f, 90.0f)))) {}

  bool walkable(glm::vec3 normal) const { return normal.y >= walkable_cos_ - 1e-5f; }
  float skin() const { return skin_; }

  // Sweeps the capsule along a unit direction. What lies within the skin of the capsule at the
  // end of the motion, measured across the surface, is touched.
  Hit sweep(glm::vec3 from, glm::vec3 direction, float length) const {
    float reach = length + skin_ / least_across;
    btVector3 a = to_bt(from), b = to_bt(from + direction * reach);
    SweepCallback callback(*this, to_bt(direction));
    physics_.bullet().convexSweepTest(&shape_, btTransform(rotation_, a), btTransform(rotation_, b), callback, 0.0f);
    Hit hit;
    hit.travel = length;
    if (!callback.found) return hit;
    glm::vec3 normal = to_glm(callback.normal);
    float contact = callback.m_closestHitFraction * reach;
    float across = -glm::dot(direction, normal);
    if ((contact - length) * across > skin_ + touch_tolerance) return hit;  // beyond the skin
    hit.hit = true;
    hit.normal = normal;
    hit.point = to_glm(callback.point);
    hit.contact = contact;
    // Back off along the motion so that the gap across the surface is the skin.
    hit.travel = std::clamp(contact - skin_ / across, 0.0f, length);
    return hit;
  }

  // Pushes a capsule centre out of static colliders and kinematic bodies it overlaps (teleports,
  // a grown capsule, a platform moved into it). Dynamic bodies are pushed by the physics instead.
  glm::vec3 recover(glm::vec3 center) const {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCapsuleShape*>(&shape_));
    for (int i = 0; i < max_recoveries; ++i) {
      probe.setWorldTransform(btTransform(rotation_, to_bt(center)));
      OverlapCallback callback(*this, probe);
      physics_.bullet().contactTest(&probe, callback);
      if (callback.depth <= 0.0f) break;
      center += callback.normal * callback.depth;
    }
    return center;
  }

  // Whether the surface under a contact point, just beyond it away from the capsule's axis, is
  // walkable.
  bool walkable_beyond(glm::vec3 point, glm::vec3 center) const {
    glm::vec3 outward{point.x - center.x, 0.0f, point.z - center.z};
    float length = glm::length(outward);
    if (length > shortest) point += outward / length * probe_reach;
    btVector3 from = to_bt(point + up * probe_height), to = to_bt(point - up * probe_height);
    RayCallback ray(*this, from, to);
    physics_.bullet().rayTest(from, to, ray);
    return ray.hasHit() && walkable(to_glm(ray.m_hitNormalWorld.normalized()));
  }

 private:
  bool passes(const btCollisionObject* object) const {
    return object->getUserPointer() && object->getUserPointer() != static_cast<const Collider*>(&self_);
  }

  bool blocks(const Collider& c) const {
    if (c.is_trigger || &c == &self_) return false;
    const SceneObject& own = self_.object();
    if (&c.object() == &own || c.object().is_descendant_of(own)) return false;
    if (!physics_.layers_collide(own.layer(), c.object().layer())) return false;
    const RigidBody* body = c.attached_rigidbody();
    return !body || body->detect_collisions;
  }

  Collider* obstacle(const btCollisionObject* object, int child) const {
    Collider* c = PhysicsWorld::collider_of(object, child);
    return c && blocks(*c) ? c : nullptr;
  }

  struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const Sweeper& sweeper;
    btVector3 direction;
    bool found = false;
    btVector3 normal, point;

    SweepCallback(const Sweeper& s, btVector3 d) : sweeper(s), direction(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return sweeper.passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      if (!sweeper.obstacle(r.m_hitCollisionObject, child)) return m_closestHitFraction;
      btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      n.normalize();
      // Surfaces the capsule slides along or leaves do not stop it.
      if (n.dot(direction) > -facing) return m_closestHitFraction;
      found = true;
      normal = n;
      point = r.m_hitPointLocal;
      m_closestHitFraction = r.m_hitFraction;
      return r.m_hitFraction;
    }
  };

  struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const Sweeper& sweeper;
    const btCollisionObject& probe;
    float depth = 0.0f;  // the deepest overlap, and the way out of it
    glm::vec3 normal{0.0f};

    OverlapCallback(const Sweeper& s, const btCollisionObject& p) : sweeper(s), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return sweeper.passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int index_a,
                             const btCollisionObjectWrapper* b, int, int index_b) override {
      if (-point.getDistance() <= depth) return 0;
      bool probe_is_a = a->getCollisionObject() == &probe;
      const btCollisionObjectWrapper* other = probe_is_a ? b : a;
      // A compound's child arrives as its own wrapper, carrying the child's shape.
      auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
      if (!c) c = PhysicsWorld::collider_of(other->getCollisionObject(), probe_is_a ? index_b : index_a);
      if (!c || !sweeper.blocks(*c)) return 0;
      if (const RigidBody* body = c->attached_rigidbody(); body && !body->is_kinematic) return 0;
      depth = -point.getDistance();
      // Bullet's normal points from the second object toward the first.
      normal = to_glm(probe_is_a ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
      return 0;
    }
  };

  struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    const Sweeper& sweeper;

    RayCallback(const Sweeper& s, btVector3 from, btVector3 to) : ClosestRayResultCallback(from, to), sweeper(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return sweeper.passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      if (!sweeper.obstacle(r.m_collisionObject, child)) return m_closestHitFraction;
      return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
    }
  };

  const CharacterController& self_;
  PhysicsWorld& physics_;
  const btCapsuleShape& shape_;
  btQuaternion rotation_;
  float skin_;
  float walkable_cos_;
};

std::unique_ptr<btCollisionShape> CharacterController::build_shape(glm::vec3 scale, bool) {
  built_height_ = height;
  built_radius_ = radius;
  float r = std::abs(radius) * std::max(scale.x, scale.z);
  float straight = std::max(0.0f, std::abs(height) * scale.y - 2.0f * r);
  return std::make_unique<btCapsuleShape>(r, straight);
}

CollisionFlags CharacterController::move(glm::vec3 displacement) {
  if (!live_and_enabled()) return CollisionFlags::none;
  float distance = glm::length(displacement);
  if (!std::isfinite(distance) || distance < min_move_distance) return flags_;
  PhysicsWorld& physics = world().service<PhysicsWorld>();
  physics.sync_transforms();  // the capsule as it is now, and every obstacle where it is now
  const auto* shape = static_cast<const btCapsuleShape*>(bullet_shape());
  if (!shape) return CollisionFlags::none;

  Transform& t = transform();
  glm::vec3 center_before = t.transform_point(center);
  Sweeper sweeper(*this, physics, *shape);
  glm::vec3 start = sweeper.recover(center_before);
  float rise = displacement.y;
  glm::vec3 side{displacement.x, 0.0f, displacement.z};
  bool walking = is_grounded() && step_offset > 0.0f && glm::length(side) > shortest;
  // The ground the capsule hovers over; a step may lift it onto nothing higher than this plus the
  // step offset.
  float ground = start.y - shape->getHalfHeight() - shape->getRadius() - sweeper.skin();

  auto attempt = [&](float step, CollisionFlags& flags, bool& step_refused) {
    glm::vec3 p = start;
    float lift = std::max(rise, 0.0f) + step;
    float lifted = 0.0f;
    if (lift > 0.0f) {
      Hit h = sweeper.sweep(p, up, lift);
      lifted = h.travel;
      p += up * lifted;
      if (h.hit && rise > 0.0f && h.contact <= rise + sweeper.skin()) flags |= CollisionFlags::above;
    }
    float stepped = std::max(0.0f, lifted - std::max(rise, 0.0f));
    p = slide(sweeper, p, side, flags);
    float drop = stepped + std::max(-rise, 0.0f);
    if (drop > 0.0f) {
      Hit h = sweeper.sweep(p, -up, drop);
      p -= up * h.travel;
      if (h.hit) flags |= CollisionFlags::below;
      if (h.hit && stepped > 0.0f && p.y > start.y + shortest) {
        bool low_enough = h.point.y <= ground + step + shortest;
        step_refused = !low_enough || (!sweeper.walkable(h.normal) && !sweeper.walkable_beyond(h.point, p));
      }
    }
    return p;
  };

  CollisionFlags flags = CollisionFlags::none;
  bool step_refused = false;
  glm::vec3 end = attempt(walking ? step_offset : 0.0f, flags, step_refused);
  if (step_refused) {
    flags = CollisionFlags::none;
    end = attempt(0.0f, flags, step_refused);
  }
  t.set_position(t.position() + (end - center_before));
  record_velocity(end - center_before);
  flags_ = flags;
  return flags;
}

glm::vec3 CharacterController::slide(const Sweeper& sweeper, glm::vec3 from, glm::vec3 motion,
                                     CollisionFlags& flags) const {
  glm::vec3 p = from, remaining = motion;
  for (int i = 0; i < max_slides; ++i) {
    float length = glm::length(remaining);
    if (length < shortest) break;
    glm::vec3 direction = remaining / length;
    Hit h = sweeper.sweep(p, direction, length);
    p += direction * h.travel;
    if (!h.hit) break;
    bool ground = sweeper.walkable(h.normal);
    flags |= ground ? CollisionFlags::below : CollisionFlags::sides;
    // Walkable ground is followed along its plane; anything steeper is slid along horizontally,
    // so that walls and steep slopes never lift the capsule.
    glm::vec3 plane = h.normal;
    if (!ground && (plane.x != 0.0f || plane.z != 0.0f)) plane = glm::normalize(glm::vec3(plane.x, 0.0f, plane.z));
    remaining = direction * (length - h.travel);
    remaining -= plane * glm::dot(remaining, plane);
    if (glm::dot(remaining, motion) <= 0.0f) break;  // into a corner: never back against the motion
  }
  return p;
}

void CharacterController::record_velocity(glm::vec3 moved) {
  const Time& time = world().time();
  // Moves of one fixed step (or, outside them, of one frame) add up.
  long key = time.in_fixed_step() ? time.fixed_step_count() : -1 - time.frame_count();
  if (key != velocity_key_) {
    velocity_key_ = key;
    moved_this_step_ = glm::vec3(0.0f);
  }
  moved_this_step_ += moved;
  float dt = time.frame_time();
  velocity_ = dt > 0.0f ? moved_this_step_ / dt : glm::vec3(0.0f);
}

}  // namespace engine
