#pragma once
// A rigid body on a scene object. Its shape is the compound of the colliders on its object and its
// descendants (up to the next body). Dynamic bodies simulate in world space and write their pose
// back to the object after every physics step; writing the object's transform teleports the body
// and keeps its velocity. Kinematic bodies follow their transform and ignore forces.
//
// Drag follows our own rule, not Bullet's damping: over a fixed step Δt the velocity becomes
// v·max(0, 1 − drag·Δt) (angular drag likewise), spread evenly over the internal sub-steps, so
// any drag of 1/Δt = 50 or more stops the body within one step and no drag reverses it.
#include "engine/core/component.h"
#include "engine/physics/pose_watch.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <vector>

class btCompoundShape;
class btRigidBody;

namespace engine {

class Collider;
class PhysicsWorld;

enum class ForceMode {
  force,           // N, integrated over the next physics step
  acceleration,    // m/s², over the next step, whatever the mass
  impulse,         // N·s, at once
  velocity_change  // m/s, at once, whatever the mass
};

class RigidBody : public Component {
 public:
  COMPONENT(RigidBody)
  float mass = 1.0f;
  float drag = 0.0f;
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool is_kinematic = false;
  bool detect_collisions = true;  // off: no contacts and no trigger events at all
  // Bullet has one iteration count for the whole world: it runs the largest any body asks for.
  int solver_iterations = 6;
  FIELDS(mass, drag, angular_drag, use_gravity, is_kinematic, detect_collisions, solver_iterations)

  RigidBody();
  ~RigidBody() override;

  void on_enable() override;
  void on_disable() override;

  // Null while the body is not in the world (dormant, disabled).
  btRigidBody* bullet_body() const { return body_.get(); }

  // World m/s and rad/s. Writes take effect at once; they do nothing while out of the world.
  glm::vec3 velocity() const;
  void set_velocity(glm::vec3 velocity);
  glm::vec3 angular_velocity() const;
  void set_angular_velocity(glm::vec3 velocity);
  glm::vec3 velocity_at_point(glm::vec3 world_point) const;

  // Centre of mass in the object's space: the volume-weighted centre of the solid colliders unless
  // set. Setting it moves only the centre, not the body.
  glm::vec3 center_of_mass() const;
  void set_center_of_mass(glm::vec3 local);
  void reset_center_of_mass();  // back to the one derived from the colliders
  glm::vec3 world_center_of_mass() const;

  // Forces and torques (world frame, or the body's frame for the relative ones). Continuous modes
  // act over the next physics step only, also when added outside a fixed step.
  void add_force(glm::vec3 force, ForceMode mode = ForceMode::force);
  void add_relative_force(glm::vec3 force, ForceMode mode = ForceMode::force);
  void add_torque(glm::vec3 torque, ForceMode mode = ForceMode::force);
  void add_relative_torque(glm::vec3 torque, ForceMode mode = ForceMode::force);
  void add_force_at_position(glm::vec3 force, glm::vec3 world_point, ForceMode mode = ForceMode::force);

 private:
  friend class PhysicsWorld;

  // True when a setting differs from what the Bullet body was built with.
  bool settings_changed() const;
  // Rebuilds the Bullet body now if its colliders or settings changed since the last build.
  void ensure_built() const;
  glm::quat body_rotation() const;

  // Bookkeeping of the physics world.
  PhysicsWorld* physics_ = nullptr;  // set while in the world
  std::size_t slot_ = 0;             // index in the world's body list
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<Collider*> members_;  // colliders that move with this body, solid and trigger
  bool dirty_ = true;               // shape, mass or settings need a rebuild
  float built_mass_ = 0.0f;
  bool built_kinematic_ = false;
  bool built_gravity_ = true;
  bool built_detect_ = true;
  glm::vec3 built_scale_{1.0f};
  std::optional<glm::vec3> com_override_;
  glm::vec3 com_local_{0.0f};   // effective centre of mass in the object's space
  glm::vec3 com_offset_{0.0f};  // the same in metres along the object's axes (scale applied)
  glm::vec3 written_position_{0.0f};  // local pose as the physics last left it
  glm::quat written_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  PoseWatch watch_;  // kinematic bodies: the chain up to the root
  int depth_ = 0;    // in the hierarchy; parents write their pose back before children
  float drag_for_factor_ = -1.0f, linear_factor_ = 1.0f;  // per sub-step drag factors
  float angular_drag_for_factor_ = -1.0f, angular_factor_ = 1.0f;
  glm::vec3 step_start_velocity_{0.0f};
};

}  // namespace engine
