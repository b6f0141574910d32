/*
 * Keeps a Bullet world in step with the scene's colliders and rigid bodies. Edits are applied
 * lazily: membership and setting changes mark a collider stale_ or a body dirty_, and
 * sync_transforms settles the colliders first, since they can dirty their body, then the bodies.
 * Solid colliders on a body become shapes of that body, while triggers and bodiless colliders get
 * a collision object of their own. The built_ fields hold what Bullet was last given, and the pair
 * rules read those rather than the live settings. User pointers on objects and shapes lead back
 * from Bullet to the components.
 */
#include "engine/physics/physics_world.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/mass_properties.h"
#include "engine/physics/rigidbody.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Bullet multiplies the frictions of two surfaces: √0.6 each gives 0.6 between two default ones.
constexpr float surface_friction = 0.7745967f;

// Per sub-step factor of the drag rule v ← v·max(0, 1 − drag·Δt) per fixed step Δt.
float substep_drag_factor(float drag) {
  // With a 0.02 s step, drag 5 gives 0.9 per step and 0.9^(1/4) ≈ 0.974 per sub-step, so four
  // sub-steps multiply back to 0.9. Negative drag counts as 0, and drag of 50 or more gives 0,
  // which stops the body.
  float per_step = std::max(0.0f, 1.0f - std::max(drag, 0.0f) * Time::fixed_step);
  // Exactly 1 without drag, so run_substep can skip the multiplication.
  return per_step == 1.0f ? 1.0f : std::pow(per_step, 1.0f / PhysicsWorld::substeps);
}

// Turns a scaled offset back into a local one. An axis scaled to 0 has no inverse, so it yields 0
// instead of an infinity or NaN that would spread into the body's pose.
glm::vec3 divide_or_zero(glm::vec3 a, glm::vec3 b) {
  return {b.x != 0 ? a.x / b.x : 0.0f, b.y != 0 ? a.y / b.y : 0.0f, b.z != 0 ? a.z / b.z : 0.0f};
}

}  // namespace

// Bullet's broadphase asks this before it stores an overlapping pair. Pairs between two of our
// objects go to pair_allowed, recognised by both having a user pointer.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    if (oa->getUserPointer() && ob->getUserPointer()) return world_.pair_allowed(*oa, *ob);
    // Objects added to Bullet directly, not through a component: Bullet's own group rule.
    return (a->m_collisionFilterGroup & b->m_collisionFilterMask) &&
           (b->m_collisionFilterGroup & a->m_collisionFilterMask);
  }

 private:
  const PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld(World& world) : Service(world) {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  bullet_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                      configuration_.get());
  bullet_->setGravity(btVector3(0, -gravity_acceleration, 0));
  // Static objects update their bounds themselves when they move.
  bullet_->setForceUpdateAllAabbs(false);
  // The final true asks for the callback before each internal step rather than after it; `this` is
  // stored as the world user info that pre_tick reads back.
  bullet_->setInternalTickCallback(&PhysicsWorld::pre_tick, this, true);
  pair_filter_ = std::make_unique<PairFilter>(*this);
  bullet_->getPairCache()->setOverlapFilterCallback(pair_filter_.get());
  // Each layer has one bit per other layer; all bits set means everything collides.
  layer_masks_.fill(~0u);
  // A Bullet global shared by all worlds, so the callback is static and finds its world through
  // the collider.
  gCompoundChildShapePairCallback = &PhysicsWorld::child_pair_allowed;
}

PhysicsWorld::~PhysicsWorld() {
  while (!colliders_.empty()) remove_collider(*colliders_.back());
  while (!bodies_.empty()) remove_body(*bodies_.back());
}

// ---------------------------------------------------------------- pair rules

PhysicsWorld::Participant PhysicsWorld::participant(const btCollisionObject& object) {
  // Body objects come first: their user pointer is a RigidBody, while that of a plain collision
  // object is a Collider. A shape worn directly names its one collider; a compound leaves it null,
  // which postpones the layer test to the children. Neither is a trigger, since triggers have
  // objects of their own.
  if (const btRigidBody* body = btRigidBody::upcast(&object)) {
    const btCollisionShape* shape = body->getCollisionShape();
    auto* only = shape->isCompound() ? nullptr : static_cast<Collider*>(shape->getUserPointer());
    return {static_cast<RigidBody*>(body->getUserPointer()), only, false, false};
  }
  auto* collider = static_cast<Collider*>(object.getUserPointer());
  return {collider->body_, collider, collider->built_trigger_, collider->moves_by_itself()};
}

// Takes the tests from the broadest to the layers. A kinematic body meets a static trigger but not
// a static wall; a self-moving collider meets dynamic bodies and triggers, but not a solid static
// or kinematic collider.
bool PhysicsWorld::pair_allowed(const btCollisionObject& a, const btCollisionObject& b) const {
  Participant pa = participant(a), pb = participant(b);
  auto moving = [](const Participant& p) { return p.body || p.moves_by_itself; };
  if (!moving(pa) && !moving(pb)) return false;  // two static colliders
  // The null check matters: two self-moving colliders both have no body, and equal nulls must not
  // make them parts of one.
  if (pa.body && pa.body == pb.body) return false;  // parts of one body
  if ((pa.body && !pa.body->built_detect_) || (pb.body && !pb.body->built_detect_)) return false;
  auto dynamic = [](const RigidBody* body) { return body && !body->built_kinematic_; };
  // Two solids need at least one dynamic body between them, because otherwise nothing could be
  // pushed. A trigger on either side lifts this demand.
  if (!pa.trigger && !pb.trigger && !dynamic(pa.body) && !dynamic(pb.body)) return false;
  // A body's compound is checked child by child (child_pair_allowed).
  if (pa.collider && pb.collider && !layers_collide(pa.collider->built_layer_, pb.collider->built_layer_))
    return false;
  return true;
}

bool PhysicsWorld::child_pair_allowed(const btCollisionShape* a, const btCollisionShape* b) {
  // Our shapes carry their collider; shapes of queries and of raw Bullet use carry nothing.
  auto* ca = static_cast<const Collider*>(a->getUserPointer());
  auto* cb = static_cast<const Collider*>(b->getUserPointer());
  // A shape without a collider, or a collider outside a world, has no layer rule to apply, so the
  // pair goes through.
  if (!ca || !cb || !ca->physics_) return true;
  return ca->physics_->layers_collide(ca->built_layer_, cb->built_layer_);
}

// Keeps the matrix symmetric: for layers 2 and 5 it flips bit 5 of mask 2 and bit 2 of mask 5.
void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log_error("layer collision: layers {} and {} are not both in 0..31", a, b);
    return;
  }
  // Past this point the bit is known to be wrong, so flipping it sets the wanted value. An
  // unchanged setting also avoids the full rebuild that filters_changed_ brings.
  if (layers_collide(a, b) == collide) return;
  layer_masks_[a] ^= 1u << b;
  // On the diagonal both writes would hit the same bit and cancel out.
  if (a != b) layer_masks_[b] ^= 1u << a;
  filters_changed_ = true;  // existing pairs are re-filtered at the next sync
}

Collider* PhysicsWorld::collider_of(const btCollisionObject* object, int child_index) {
  const btCollisionShape* shape = object->getCollisionShape();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    // A compound needs a valid child index to name a collider, so -1 gives null here. A body
    // wearing a lone shape ignores the index.
    if (child_index < 0 || child_index >= compound->getNumChildShapes()) return nullptr;
    shape = compound->getChildShape(child_index);
  }
  return static_cast<Collider*>(shape->getUserPointer());
}

Collider* PhysicsWorld::collider_by_serial(std::uint64_t serial) const {
  auto it = by_serial_.find(serial);
  return it == by_serial_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::fixed_step(float step) {
  // Must come before the velocities are recorded, since a rebuild may reset them, and before the
  // handlers, which expect the current scene in Bullet.
  sync_transforms();
  debug_lines_.clear();
  debug_contacts_.clear();
  for (RigidBody* b : bodies_) b->step_start_velocity_ = b->velocity();
  run_handlers([](SubstepHandler& handler) { handler.before_step(); });
  // Clears the flag even when a handler throws; left set, it would turn each later sync_transforms
  // into a no-op.
  struct SteppingScope {
    bool& flag;
    explicit SteppingScope(bool& f) : flag(f) { flag = true; }
    ~SteppingScope() { flag = false; }
  };
  {
    SteppingScope scope(stepping_);
    // A 0.02 s step runs as four of 0.005 s. Bullet carries rounding remainders over, so one call
    // may run three sub-steps and the next five; the cap of eight leaves room for that without
    // losing time.
    bullet_->stepSimulation(step, 2 * substeps, step / substeps);
  }
  write_back();
  dispatch_contacts();
}

void PhysicsWorld::pre_tick(btDynamicsWorld* bullet, float h) {
  static_cast<PhysicsWorld*>(bullet->getWorldUserInfo())->run_substep(h);
}

// Drag comes first, so that handlers see the damped velocities. Triggers go last and take the body
// poses left by the previous sub-step.
void PhysicsWorld::run_substep(float h) {
  for (RigidBody* b : bodies_) {
    if (b->built_kinematic_) continue;
    btRigidBody& body = *b->body_;
    if (b->linear_factor_ != 1.0f) body.setLinearVelocity(body.getLinearVelocity() * b->linear_factor_);
    if (b->angular_factor_ != 1.0f) body.setAngularVelocity(body.getAngularVelocity() * b->angular_factor_);
  }
  run_handlers([h](SubstepHandler& handler) { handler.substep(h); });
  place_body_triggers();
}

// Lets handlers add or remove handlers while it runs. The index loop re-reads the size, so
// additions survive a reallocation and still run in this pass; removals only null their slot,
// which keeps the indices valid until the erase at the end.
template <class F>
void PhysicsWorld::run_handlers(F&& call) {
  running_handlers_ = true;
  for (std::size_t i = 0; i < substep_handlers_.size(); ++i)
    if (SubstepHandler* handler = substep_handlers_[i]) call(*handler);
  running_handlers_ = false;
  std::erase(substep_handlers_, nullptr);
}

void PhysicsWorld::add_substep_handler(SubstepHandler* handler) {
  if (std::find(substep_handlers_.begin(), substep_handlers_.end(), handler) == substep_handlers_.end())
    substep_handlers_.push_back(handler);
}

// Adding a listener twice has no effect, so it is told once per event.
void PhysicsWorld::add_body_listener(BodyListener* listener) {
  if (std::find(body_listeners_.begin(), body_listeners_.end(), listener) == body_listeners_.end())
    body_listeners_.push_back(listener);
}

void PhysicsWorld::remove_body_listener(BodyListener* listener) { std::erase(body_listeners_, listener); }

// Walks the list directly, so a listener must not add or remove listeners from inside
// body_leaving.
void PhysicsWorld::notify_body_leaving(RigidBody& b) {
  for (BodyListener* listener : body_listeners_) listener->body_leaving(b);
}

void PhysicsWorld::remove_substep_handler(SubstepHandler* handler) {
  auto it = std::find(substep_handlers_.begin(), substep_handlers_.end(), handler);
  if (it == substep_handlers_.end()) return;
  if (running_handlers_) *it = nullptr;  // the running loop drops it
  else substep_handlers_.erase(it);
}

// Writes parents before children: moving a parent object carries its children along, so a child
// body's world pose must be set afterwards to hold. The sorted list is kept until a body joins,
// leaves or changes depth.
void PhysicsWorld::write_back() {
  if (write_order_stale_) {
    write_order_ = bodies_;
    std::stable_sort(write_order_.begin(), write_order_.end(),
                     [](const RigidBody* a, const RigidBody* b) { return a->depth_ < b->depth_; });
    write_order_stale_ = false;
  }
  for (RigidBody* b : write_order_) {
    if (b->built_kinematic_) continue;
    const btTransform& pose = b->body_->getWorldTransform();
    glm::quat rotation = to_glm(pose.getRotation());
    Transform& t = b->transform();
    // Bullet's origin is the centre of mass, so the rotated offset is taken off. With offset (0,
    // 1, 0), no rotation and Bullet at y = 3, the object lands at y = 2.
    t.set_position_and_rotation(to_glm(pose.getOrigin()) - rotation * b->com_offset_, rotation);
    // Read back in local form, so that refresh_body can tell a later outside write from our own.
    // Motion of a parent leaves these values equal.
    b->written_position_ = t.local_position();
    b->written_rotation_ = t.local_rotation();
  }
}

void PhysicsWorld::scene_unloaded() {
  // Pairs of vanished colliders never match again; the sets must outlive a running dispatch.
  if (!dispatching_) contacts_.clear();
  debug_lines_.clear();
  debug_contacts_.clear();
}

// ---------------------------------------------------------------- membership

void PhysicsWorld::add_collider(Collider& c) {
  // Only registers the collider; its shape and Bullet object are made at the next sync, because
  // assign_body marks it stale.
  if (c.physics_) return;
  c.physics_ = this;
  c.slot_ = colliders_.size();
  colliders_.push_back(&c);
  c.built_trigger_ = c.is_trigger;
  c.built_layer_ = c.object().layer();
  c.body_ = nullptr;
  assign_body(c, find_body(c));
}

void PhysicsWorld::remove_collider(Collider& c) {
  if (c.physics_ != this) return;
  // Detaching reads c.body_, so it has to happen while the link is still there.
  if (RigidBody* body = c.body_) {
    detach_from_compound(c);
    std::erase(body->members_, &c);
    body->dirty_ = true;
  }
  drop_own_object(c);
  by_serial_.erase(c.serial_);
  c.serial_ = 0;
  // Constant-time removal: the last collider takes the free slot and learns its new index. This
  // also holds when c is itself the last one.
  Collider* last = colliders_.back();
  colliders_[c.slot_] = last;
  last->slot_ = c.slot_;
  colliders_.pop_back();
  c.physics_ = nullptr;
  c.body_ = nullptr;
}

void PhysicsWorld::add_body(RigidBody& b) {
  if (b.physics_) return;
  // Set before the search below, because find_body accepts only bodies registered with this world.
  b.physics_ = this;
  b.slot_ = bodies_.size();
  bodies_.push_back(&b);
  write_order_stale_ = true;
  b.compound_ = std::make_unique<btCompoundShape>();
  // Mass and inertia are placeholders until rebuild sets the real ones. There is no motion state:
  // poses are written to and read from the body directly.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound_.get(), btVector3(1, 1, 1));
  info.m_friction = surface_friction;
  b.body_ = std::make_unique<btRigidBody>(info);
  b.body_->setUserPointer(&b);
  // Bodies never sleep: trigger stays and wheel forces must go on at rest.
  b.body_->setActivationState(DISABLE_DEACTIVATION);
  b.built_kinematic_ = b.is_kinematic;
  // Colliders below that were static, or belonged to a body further up, now move with this one.
  for (Collider* c : b.object().get_components_in_children<Collider>())
    if (c->physics_ == this)
      if (RigidBody* nearest = find_body(*c); nearest != c->body_) assign_body(*c, nearest);
  rebuild(b);
}

void PhysicsWorld::remove_body(RigidBody& b) {
  if (b.physics_ != this) return;
  // Listeners must let go while the Bullet body still exists. If the body wears a lone collider's
  // shape, detach_from_compound tells them again below, so body_leaving has to tolerate a repeat.
  notify_body_leaving(b);
  if (b.body_->isInWorld()) bullet_->removeRigidBody(b.body_.get());
  // Cleared first, so that find_body passes over this body and hands its colliders to one further
  // up, or to none.
  b.physics_ = nullptr;
  // Iterates over a copy, since assign_body erases from members_. The Bullet body and compound are
  // freed only after the members have been detached from them.
  for (Collider* c : std::vector<Collider*>(b.members_)) assign_body(*c, find_body(*c));
  b.body_.reset();
  b.compound_.reset();
  RigidBody* last = bodies_.back();
  bodies_[b.slot_] = last;
  last->slot_ = b.slot_;
  bodies_.pop_back();
  write_order_stale_ = true;
}

// The nearest registered body wins, starting at the collider's own object. Self-moving colliders
// never join one, even below a body.
RigidBody* PhysicsWorld::find_body(const Collider& c) const {
  if (c.moves_by_itself()) return nullptr;
  for (const SceneObject* o = &c.object(); o; o = o->parent())
    if (RigidBody* body = o->get_component<RigidBody>(); body && body->physics_ == this) return body;
  return nullptr;
}

// Leaves the old body completely before joining the new one. The fresh serial keeps contacts
// recorded for the old part from matching the new one, and the watch is reset because it was
// captured against the old body's object.
void PhysicsWorld::assign_body(Collider& c, RigidBody* body) {
  if (RigidBody* old = c.body_) {
    detach_from_compound(c);
    std::erase(old->members_, &c);
    old->dirty_ = true;
  }
  drop_own_object(c);
  c.body_ = body;
  if (body) {
    body->members_.push_back(&c);
    body->dirty_ = true;
  }
  new_serial(c);
  c.stale_ = true;
  c.watch_.forget();
}

void PhysicsWorld::new_serial(Collider& c) {
  // Serials start at 1 and a removed collider is reset to 0, so this erases nothing when it is
  // added again.
  by_serial_.erase(c.serial_);
  c.serial_ = next_serial_++;
  by_serial_[c.serial_] = &c;
}

// Cuts the body's references to this shape, in the compound and as the worn shape, so that the
// shape can be freed or used elsewhere without the body still pointing at it.
void PhysicsWorld::detach_from_compound(Collider& c) {
  RigidBody* b = c.body_;
  if (!b || !c.shape_ || !b->body_) return;
  b->compound_->removeChildShape(c.shape_.get());
  if (b->body_->getCollisionShape() == c.shape_.get()) {
    // The body wore this shape alone: out of Bullet until its rebuild.
    notify_body_leaving(*b);
    if (b->body_->isInWorld()) bullet_->removeRigidBody(b->body_.get());
    b->body_->setCollisionShape(b->compound_.get());
  }
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::sync_transforms() {
  // Inside Bullet's step, objects must not be removed or rebuilt, so queries made there see the
  // state as it stands.
  if (stepping_) return;
  if (filters_changed_) {
    // Bullet keeps pairs it once allowed: rebuilding re-asks the filter for every pair.
    for (Collider* c : colliders_) c->stale_ = true;
    for (RigidBody* b : bodies_) b->dirty_ = true;
    filters_changed_ = false;
  }
  // Colliders go first because refresh_collider marks bodies dirty and refresh_body then rebuilds
  // them in the same sync.
  for (std::size_t i = 0; i < colliders_.size(); ++i) refresh_collider(*colliders_[i]);
  int iterations = 1;
  for (RigidBody* b : bodies_) {
    refresh_body(*b);
    iterations = std::max(iterations, b->solver_iterations);
  }
  // Bullet has one iteration count for the whole world, so the highest request wins: bodies asking
  // for 4 and 12 both get 12, and the count is at least 1.
  bullet_->getSolverInfo().m_numIterations = iterations;
  place_body_triggers();
}

// Computes the collider's pose, in the body object's frame if it has a body and in the world
// otherwise, and remembers what it was measured from. The comparison is exact, so the smallest
// difference counts as a change.
bool PhysicsWorld::measure(Collider& c) {
  const SceneObject& o = c.object();
  const SceneObject* stop = c.body_ ? &c.body_->object() : nullptr;
  glm::vec3 origin = c.shape_origin();
  glm::vec3 position;
  glm::quat rotation;
  if (stop) {
    // Pose in the body object's frame: compose the local poses up to it.
    position = origin;
    rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    for (const SceneObject* x = &o; x && x != stop; x = x->parent()) {
      const Transform& t = x->transform();
      position = t.local_rotation() * (t.local_scale() * position) + t.local_position();
      rotation = t.local_rotation() * rotation;
    }
    // Bullet bodies have no scale, so the body's own is baked into the offset: a child at local
    // (1, 0, 0) under a body scaled by 2 sits at (2, 0, 0). For a collider on the body object
    // itself the loop does nothing and its origin is just scaled.
    position *= stop->transform().lossy_scale();
  } else {
    position = o.transform().transform_point(origin);
    rotation = o.transform().rotation();
  }
  // Mirroring does not change a shape's size, so a scale of -2 builds the same shape as 2.
  glm::vec3 scale = glm::abs(o.transform().lossy_scale());
  c.watch_.capture(o, stop);
  c.measured_origin_ = origin;
  bool changed = position != c.pose_position_ || rotation != c.pose_rotation_ || scale != c.pose_scale_;
  c.pose_position_ = position;
  c.pose_rotation_ = rotation;
  c.pose_scale_ = scale;
  return changed;
}

// Joining or leaving a body also counts, because build_shape takes that as an argument and may
// build something else.
bool PhysicsWorld::shape_outdated(const Collider& c) const {
  return !c.shape_built_ || c.shape_fields_changed() || c.pose_scale_ != c.built_scale_ ||
         (c.body_ != nullptr) != c.built_on_body_;
}

// Frees the old shape, so callers must first have removed the Bullet object that uses it:
// rebuild_own_object drops it, and rebuild takes the body out of the world.
void PhysicsWorld::ensure_shape(Collider& c) {
  if (!shape_outdated(c)) return;
  bool on_body = c.body_ != nullptr;
  c.shape_.reset();
  c.shape_ = c.build_shape(c.pose_scale_, on_body);
  if (c.shape_) c.shape_->setUserPointer(&c);
  // Set even when build_shape returned null, so a collider without a shape is not retried each
  // sync but only once its fields, scale or body membership change.
  c.shape_built_ = true;
  c.built_scale_ = c.pose_scale_;
  c.built_on_body_ = on_body;
}

// Looks for the cheapest sufficient update: moving a static object, rebuilding the collider's own
// object, or marking its body for rebuild.
void PhysicsWorld::refresh_collider(Collider& c) {
  SceneObject& o = c.object();
  if (c.watch_.changed(o, c.body_ ? &c.body_->object() : nullptr))
    if (RigidBody* body = find_body(c); body != c.body_) assign_body(c, body);
  if (c.is_trigger != c.built_trigger_) {
    // A new kind of pair: joins or leaves the compound, and its pairs start afresh.
    detach_from_compound(c);
    drop_own_object(c);
    if (c.body_) c.body_->dirty_ = true;
    c.built_trigger_ = c.is_trigger;
    new_serial(c);
    c.stale_ = true;
  }
  if (o.layer() != c.built_layer_) {
    c.built_layer_ = o.layer();
    c.stale_ = true;  // re-filtered: pairs the layers still allow go on
  }
  bool pose_changed = false;
  // Asked again because assign_body above may have changed the body, and with it the frame the
  // pose is measured in.
  if (c.watch_.changed(o, c.body_ ? &c.body_->object() : nullptr) || c.shape_origin() != c.measured_origin_)
    pose_changed = measure(c);
  // A solid on a body is part of the body's shape, so its changes go through the body's rebuild. A
  // trigger that merely moved within its body needs nothing here, as place_body_triggers reads the
  // new pose at the end of the sync.
  bool own_object = !c.body_ || c.built_trigger_;
  if (own_object) {
    if (c.stale_ || shape_outdated(c)) rebuild_own_object(c);
    else if (pose_changed && !c.body_ && c.object_) place_static(c);
  } else if (c.stale_ || pose_changed || shape_outdated(c)) {
    c.body_->dirty_ = true;
  }
  c.stale_ = false;
}

void PhysicsWorld::rebuild_own_object(Collider& c) {
  // Before ensure_shape, which may free the shape this object still points to.
  drop_own_object(c);
  ensure_shape(c);
  c.stale_ = false;
  if (!c.shape_) return;
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(c.shape_.get());
  object->setUserPointer(&c);
  object->setFriction(surface_friction);
  if (c.moves_by_itself()) {
    // Moved by its component between steps; awake, so that resting triggers still see it.
    int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c.built_trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    object->setActivationState(DISABLE_DEACTIVATION);
    object->setWorldTransform(to_bt(c.pose_rotation_, c.pose_position_));
  } else if (c.body_) {
    // A trigger that follows its body: moved before every sub-step, never sleeps.
    object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    object->setActivationState(DISABLE_DEACTIVATION);
    // The body may itself be out of date at this point in a sync; place_body_triggers corrects the
    // position once the bodies are refreshed.
    object->setWorldTransform(c.body_->body_->getWorldTransform() * offset_in_body(c));
  } else {
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.built_trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    object->setActivationState(ISLAND_SLEEPING);  // static: its bounds change only when it moves
    object->setWorldTransform(to_bt(c.pose_rotation_, c.pose_position_));
  }
  // Adding makes Bullet test for overlaps at once, so the user pointer, shape and pose that the
  // pair filter and broadphase rely on must already be set.
  bullet_->addCollisionObject(object.get());
  c.object_ = std::move(object);
}

void PhysicsWorld::drop_own_object(Collider& c) {
  if (!c.object_) return;
  bullet_->removeCollisionObject(c.object_.get());
  c.object_.reset();
}

void PhysicsWorld::place_static(Collider& c) {
  c.object_->setWorldTransform(to_bt(c.pose_rotation_, c.pose_position_));
  // Bullet skips the bounds of sleeping objects when updates are not forced, so without this the
  // broadphase would keep the object at its old place.
  bullet_->updateSingleAabb(c.object_.get());
}

// Moves the pose from the object's origin to the centre of mass, Bullet's body origin: a trigger
// at (0, 2, 0) with the centre at (0, 0.5, 0) gets (0, 1.5, 0). The collider must have a body.
btTransform PhysicsWorld::offset_in_body(const Collider& c) {
  return to_bt(c.pose_rotation_, c.pose_position_ - c.body_->com_offset_);
}

void PhysicsWorld::place_body_triggers() {
  for (RigidBody* b : bodies_)
    for (Collider* c : b->members_)
      if (c->object_) {
        c->object_->setWorldTransform(b->body_->getWorldTransform() * offset_in_body(*c));
        // During a step Bullet refreshes the bounds of these awake objects itself; between steps,
        // queries need them updated here.
        if (!stepping_) bullet_->updateSingleAabb(c->object_.get());
      }
}

void PhysicsWorld::refresh_body(RigidBody& b) {
  SceneObject& o = b.object();
  Transform& t = o.transform();
  if (b.settings_changed()) b.dirty_ = true;
  // The number of ancestors, which write_back sorts by. Reparenting can change it without any
  // other setting changing, so it is counted at each sync.
  int depth = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++depth;
  if (depth != b.depth_) {
    b.depth_ = depth;
    write_order_stale_ = true;
  }
  if (b.drag != b.drag_for_factor_) {
    b.drag_for_factor_ = b.drag;
    b.linear_factor_ = substep_drag_factor(b.drag);
  }
  if (b.angular_drag != b.angular_drag_for_factor_) {
    b.angular_drag_for_factor_ = b.angular_drag;
    b.angular_factor_ = substep_drag_factor(b.angular_drag);
  }
  if (b.dirty_) {
    rebuild(b);
  } else if (b.built_kinematic_) {
    // Kinematic bodies follow their world pose; Bullet derives their velocity from the move.
    if (b.watch_.changed(o, nullptr)) {
      b.body_->setWorldTransform(to_bt(t.rotation(), t.transform_point(b.com_local_)));
      bullet_->updateSingleAabb(b.body_.get());
      b.watch_.capture(o, nullptr);
    }
  } else if (t.local_position() != b.written_position_ || t.local_rotation() != b.written_rotation_) {
    // Written from outside: teleport, keeping the velocity. Parent motion alone changes nothing.
    btTransform pose = to_bt(t.rotation(), t.transform_point(b.com_local_));
    b.body_->setWorldTransform(pose);
    // Bullet keeps a second pose for interpolation, which would otherwise still hold the place
    // before the teleport.
    b.body_->setInterpolationWorldTransform(pose);
    bullet_->updateSingleAabb(b.body_.get());
    b.written_position_ = t.local_position();
    b.written_rotation_ = t.local_rotation();
  }
}

// Makes the body anew from its members and settings: shapes, centre of mass, mass, flags and pose.
// The btRigidBody itself is kept, so a body that stays dynamic keeps its velocity.
void PhysicsWorld::rebuild(RigidBody& b) {
  btRigidBody& body = *b.body_;
  notify_body_leaving(b);
  if (body.isInWorld()) bullet_->removeRigidBody(&body);
  SceneObject& o = b.object();
  Transform& t = o.transform();

  // Filled together: parts[i] is the shape of solids[i], which the lone-collider case below
  // depends on.
  std::vector<MassPart> parts;
  std::vector<Collider*> solids;
  for (Collider* c : b.members_) {
    measure(*c);
    c->stale_ = false;
    // Triggers are measured, since their offset is needed later, but add neither shape nor mass.
    if (c->built_trigger_) continue;
    drop_own_object(*c);
    ensure_shape(*c);
    if (!c->shape_) continue;
    parts.push_back({c->shape_.get(), to_bt(c->pose_rotation_, c->pose_position_)});
    solids.push_back(c);
  }

  glm::vec3 scale = t.lossy_scale();
  // An override is given in the object's local space and scaled to get the offset. The derived
  // centre goes the other way: offset (0, 1, 0) under scale (1, 2, 1) is local (0, 0.5, 0).
  if (b.com_override_) {
    b.com_local_ = *b.com_override_;
    b.com_offset_ = scale * b.com_local_;
  } else {
    b.com_offset_ = to_glm(volume_centroid(parts));
    b.com_local_ = divide_or_zero(b.com_offset_, scale);
  }
  // Bullet's body origin is the centre of mass: shift the children so it is. A lone collider
  // centred there is worn directly (compounds cost Bullet half as much again per contact).
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
  // Two equal boxes at x = 0 and x = 4 have their centre at 2, so they become children at -2 and
  // 2.
  for (const MassPart& part : parts) {
    btTransform child = part.pose;
    child.setOrigin(child.getOrigin() - to_bt(b.com_offset_));
    compound->addChildShape(child, const_cast<btCollisionShape*>(part.shape));
  }
  // A worn shape takes the body's pose as it is, so it must have neither an offset from the centre
  // nor a rotation.
  bool alone = solids.size() == 1 && solids[0]->pose_position_ == b.com_offset_ &&
               solids[0]->pose_rotation_ == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  body.setCollisionShape(alone ? const_cast<btCollisionShape*>(parts[0].shape) : compound.get());
  // Replaced only after the body has been given its new shape, so it never points to a freed
  // compound. It is kept even when a lone shape is worn, as detach_from_compound falls back to it.
  b.compound_ = std::move(compound);

  bool was_kinematic = b.built_kinematic_;
  // Bullet takes mass 0 as immovable, so a dynamic body with zero or negative mass gets a tiny
  // positive one.
  float mass = std::max(b.mass, 1e-6f);
  if (b.is_kinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(mass, diagonal_inertia(parts, to_bt(b.com_offset_), mass));
  }
  int flags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
  body.setFlags(b.use_gravity ? flags : flags | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(btVector3(0, 0, 0));  // the world sets its own when gravity is on

  btTransform pose = to_bt(t.rotation(), t.transform_point(b.com_local_));
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  if (b.is_kinematic || was_kinematic) {
    // A kinematic body has no velocity of its own; one turning dynamic starts at rest.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  }
  // The world-space inertia depends on both the mass properties and the rotation, so it is
  // recomputed after both are set.
  body.updateInertiaTensor();

  // Recorded before addRigidBody, which makes Bullet ask pair_allowed about new overlaps; with the
  // old values it would judge them by the previous kinematic and detection settings.
  b.built_mass_ = b.mass;
  b.built_kinematic_ = b.is_kinematic;
  b.built_gravity_ = b.use_gravity;
  b.built_detect_ = b.detect_collisions;
  b.built_scale_ = t.local_scale();
  b.written_position_ = t.local_position();
  b.written_rotation_ = t.local_rotation();
  b.watch_.capture(o, nullptr);
  bullet_->addRigidBody(&body);
  b.dirty_ = false;

  // Triggers on the body are objects of their own; re-adding them re-filters their pairs.
  for (Collider* c : b.members_)
    if (c->built_trigger_) rebuild_own_object(*c);
}

}  // namespace engine
