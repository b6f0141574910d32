#pragma once
// The physics of one world, on a Bullet dynamics world. Each fixed step: pending transform writes
// and changed collider settings are pushed to Bullet, Bullet steps 0.02 s in four internal
// sub-steps (sub-step handlers such as the wheels run before each), body poses are written back to
// their objects, then trigger and collision callbacks go out. Queries see every transform write
// made so far.
#include "engine/core/service.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/contacts.h"
#include "engine/physics/debug_lines.h"
#include "engine/physics/layers.h"
#include "engine/physics/queries.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btTransform;

namespace engine {

class Collider;
class Component;
class RigidBody;

inline constexpr float gravity_acceleration = 9.81f;

class PhysicsWorld : public Service {
 public:
  static constexpr int substeps = 4;  // Bullet's internal steps per fixed step

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  btDiscreteDynamicsWorld& bullet() { return *bullet_; }

  // Work that must run inside Bullet's step, once per internal sub-step of length h, before
  // Bullet integrates velocities (the wheel solver).
  class SubstepHandler {
   public:
    virtual ~SubstepHandler() = default;
    // Once per fixed step, after the scene was pushed to Bullet and before the first sub-step.
    virtual void before_step() {}
    virtual void substep(float h) = 0;
  };
  void add_substep_handler(SubstepHandler* handler);
  void remove_substep_handler(SubstepHandler* handler);

  // Told just before a body's Bullet body leaves the Bullet world or is deleted (the body is
  // disabled or rebuilt), so that whatever holds it, such as a joint's constraint, lets go.
  class BodyListener {
   public:
    virtual ~BodyListener() = default;
    virtual void body_leaving(RigidBody& body) = 0;
  };
  void add_body_listener(BodyListener* listener);
  void remove_body_listener(BodyListener* listener);

  void fixed_step(float step) override;
  void scene_unloaded() override;
  // Pushes transform writes and changed collider or body settings to Bullet. Every step and every
  // query does this first (queries made from inside the step skip it).
  void sync_transforms();
  bool stepping() const { return stepping_; }

  // --- queries. Rays and casts ignore colliders that contain their start point.
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                    unsigned layer_mask = default_raycast_mask,
                                    TriggerInteraction triggers = TriggerInteraction::ignore,
                                    const RigidBody* ignore_body = nullptr);
  // Every collider on the ray once, nearest first.
  std::vector<RaycastHit> raycast_all(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                      unsigned layer_mask = default_raycast_mask,
                                      TriggerInteraction triggers = TriggerInteraction::ignore,
                                      const RigidBody* ignore_body = nullptr);
  std::optional<RaycastHit> sphere_cast(glm::vec3 origin, float radius, glm::vec3 direction, float max_distance,
                                        unsigned layer_mask = default_raycast_mask,
                                        TriggerInteraction triggers = TriggerInteraction::ignore,
                                        const RigidBody* ignore_body = nullptr);
  // Colliders overlapping the shape, in no particular order; triggers and the caller's own
  // colliders included unless filtered.
  std::vector<Collider*> overlap_sphere(glm::vec3 center, float radius, unsigned layer_mask = all_layers,
                                        TriggerInteraction triggers = TriggerInteraction::collide);
  std::vector<Collider*> overlap_box(glm::vec3 center, glm::vec3 half_extents,
                                     glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                     unsigned layer_mask = all_layers,
                                     TriggerInteraction triggers = TriggerInteraction::collide);

  // --- layer collision matrix (every pair collides by default)
  void set_layer_collision(int a, int b, bool collide);
  bool layers_collide(int a, int b) const { return (layer_masks_[a & 31] >> (b & 31)) & 1u; }

  // --- debug data of the last step (kept only while enabled)
  void set_debug_enabled(bool enabled) { debug_enabled_ = enabled; }
  bool debug_enabled() const { return debug_enabled_; }
  const std::vector<ContactPoint>& debug_contacts() const { return debug_contacts_; }
  const std::vector<DebugLine>& debug_lines() const { return debug_lines_; }
  void add_debug_line(glm::vec3 from, glm::vec3 to, glm::vec3 color) {
    if (debug_enabled_) debug_lines_.push_back({from, to, color});
  }

  // The collider a Bullet object (and compound child index, or -1) stands for; null for objects
  // that are not ours.
  static Collider* collider_of(const btCollisionObject* object, int child_index);

  // --- bookkeeping called by the components
  void add_body(RigidBody& body);
  void remove_body(RigidBody& body);
  void add_collider(Collider& collider);
  void remove_collider(Collider& collider);
  void rebuild(RigidBody& body);

 private:
  class PairFilter;
  struct QueryFilter;
  // What a Bullet object in the broadphase stands for.
  struct Participant {
    RigidBody* body;     // the body it moves with, if any
    Collider* collider;  // null for a body's compound of solid colliders
    bool trigger;
    bool moves_by_itself;  // a kinematic mover without a body (the character controller)
  };
  static Participant participant(const btCollisionObject& object);
  bool pair_allowed(const btCollisionObject& a, const btCollisionObject& b) const;
  static bool child_pair_allowed(const btCollisionShape* a, const btCollisionShape* b);

  static void pre_tick(btDynamicsWorld* bullet, float h);
  void run_substep(float h);
  template <class F>
  void run_handlers(F&& call);
  void write_back();

  RigidBody* find_body(const Collider& c) const;
  void assign_body(Collider& c, RigidBody* body);
  void new_serial(Collider& c);
  void detach_from_compound(Collider& c);

  void refresh_collider(Collider& c);
  void refresh_body(RigidBody& b);
  bool measure(Collider& c);  // true when its pose or scale changed
  bool shape_outdated(const Collider& c) const;
  void ensure_shape(Collider& c);
  void notify_body_leaving(RigidBody& b);
  void rebuild_own_object(Collider& c);
  void drop_own_object(Collider& c);
  void place_static(Collider& c);
  static btTransform offset_in_body(const Collider& c);
  void place_body_triggers();

  void dispatch_contacts();
  // The live collider with this serial, or null once it left the world or changed its part.
  Collider* collider_by_serial(std::uint64_t serial) const;
  void deliver(const ContactTracker::Event& event);
  void notify(Collider& receiver, std::string_view callback, const std::function<void(Component&)>& call);

  std::unique_ptr<btCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> bullet_;
  std::unique_ptr<PairFilter> pair_filter_;

  std::vector<RigidBody*> bodies_;
  std::vector<RigidBody*> write_order_;  // bodies_ sorted by hierarchy depth
  bool write_order_stale_ = true;
  std::vector<Collider*> colliders_;
  std::unordered_map<std::uint64_t, Collider*> by_serial_;
  std::uint64_t next_serial_ = 1;
  std::vector<SubstepHandler*> substep_handlers_;
  std::vector<BodyListener*> body_listeners_;
  std::array<std::uint32_t, 32> layer_masks_;
  bool filters_changed_ = false;
  bool stepping_ = false;
  bool running_handlers_ = false;
  bool dispatching_ = false;
  ContactTracker contacts_;

  bool debug_enabled_ = false;
  std::vector<ContactPoint> debug_contacts_;
  std::vector<DebugLine> debug_lines_;
};

}  // namespace engine
