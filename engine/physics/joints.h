#pragma once
// Joints tie the rigid body on their object to `connected_body`: a hinge (one axis free, with
// optional limits), a fixed joint, and a character joint for ragdolls (twist about the axis and
// a cone of swing, each limited). Without a connected body a joint constrains nothing.
//
// The joint frame is `anchor` and the joint's axes, in the object's space. When a connected body
// is assigned, and whenever the anchor or the axes change, the next physics step takes the
// connected body's pose relative to this one as the pose to hold: the connected anchor is derived
// from it, and the joint's angles are 0 there. The derived frame stays while the bodies are
// disabled and enabled again or rebuilt for a settings change; the joint lets go meanwhile and
// holds again with the same frames. Clearing the connected body forgets it.
//
// A joint whose force on its body exceeds `break_force` (N), or whose torque about the anchor
// exceeds `break_torque` (N·m), in any physics sub-step breaks: it lets go and is destroyed.
#include "engine/core/component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <limits>
#include <memory>

class btRigidBody;
class btTransform;
class btTypedConstraint;
struct btJointFeedback;

namespace engine {

class JointSystem;
class RigidBody;

// The break force and torque of a joint that never breaks (the largest float keeps scene files
// valid, which infinity would not).
inline constexpr float unbreakable = std::numeric_limits<float>::max();

class Joint : public Component {
 public:
  Ref<RigidBody> connected_body;
  glm::vec3 anchor{0.0f};
  float break_force = unbreakable;
  float break_torque = unbreakable;

  Joint();
  ~Joint() override;

  void on_enable() override;
  void on_disable() override;

  // True while the constraint is in the physics world.
  bool holding() const { return constraint_ != nullptr; }
  // The anchor in the connected body's object space, as last derived.
  glm::vec3 connected_anchor() const { return connected_anchor_; }
  // What the joint applied to its own body in the last physics sub-step while holding: the force,
  // and the torque about the anchor.
  glm::vec3 current_force() const;
  glm::vec3 current_torque() const;

 protected:
  // The joint frame's rotation in the object's space.
  virtual glm::quat frame_rotation() const { return glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }
  // True when a field the constraint was built from changed since.
  virtual bool fields_changed() const { return false; }
  // Builds the constraint from the joint frames in each Bullet body's space (its origin is the
  // centre of mass) and remembers the fields it used.
  virtual std::unique_ptr<btTypedConstraint> build_constraint(btRigidBody& own, btRigidBody& other,
                                                              const btTransform& own_frame,
                                                              const btTransform& other_frame) = 0;
  btTypedConstraint* constraint() const { return constraint_.get(); }

 private:
  friend class JointSystem;

  void update();  // before each physics step: holds, lets go or rebuilds as the bodies are
  void derive(RigidBody& own, RigidBody& other, glm::quat rotation);
  void build(RigidBody& own, RigidBody& other, glm::quat rotation);
  void release();
  bool overloaded() const;

  JointSystem* system_ = nullptr;  // set while the joint system knows it
  std::unique_ptr<btTypedConstraint> constraint_;
  std::unique_ptr<btJointFeedback> feedback_;
  RigidBody* built_own_ = nullptr;
  RigidBody* built_other_ = nullptr;
  glm::vec3 built_anchor_in_body_{0.0f};  // the anchor in the own Bullet body's space
  Ref<RigidBody> derived_for_;            // the connected body the frames below were derived for
  glm::vec3 derived_anchor_{0.0f};
  glm::quat derived_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 connected_anchor_{0.0f};
  glm::quat connected_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool warned_ = false;
};

// One axis free. The angle is this body's rotation about the axis relative to the connected body
// (positive turning as the engine's rotations do), 0 in the pose it was connected in.
class HingeJoint final : public Joint {
 public:
  COMPONENT(HingeJoint)
  glm::vec3 axis{1.0f, 0.0f, 0.0f};
  bool use_limits = false;
  float min = 0.0f;  // degrees
  float max = 0.0f;
  FIELDS(connected_body, anchor, axis, use_limits, min, max, break_force, break_torque)

  float angle() const;  // degrees; 0 while not holding

 protected:
  glm::quat frame_rotation() const override;
  bool fields_changed() const override {
    return use_limits != built_use_limits_ || min != built_min_ || max != built_max_;
  }
  std::unique_ptr<btTypedConstraint> build_constraint(btRigidBody& own, btRigidBody& other,
                                                      const btTransform& own_frame,
                                                      const btTransform& other_frame) override;

 private:
  bool built_use_limits_ = false;
  float built_min_ = 0.0f, built_max_ = 0.0f;
};

// Holds the two bodies in the pose they were connected in; its force and torque are measured at
// `anchor`.
class FixedJoint final : public Joint {
 public:
  COMPONENT(FixedJoint)
  FIELDS(connected_body, anchor, break_force, break_torque)

 protected:
  std::unique_ptr<btTypedConstraint> build_constraint(btRigidBody& own, btRigidBody& other,
                                                      const btTransform& own_frame,
                                                      const btTransform& other_frame) override;
};

// A ragdoll joint: twist about `axis` between the low and high limits, swing about `swing_axis`
// up to swing 1 and about the third axis (axis × swing axis) up to swing 2, either way. Degrees.
class CharacterJoint final : public Joint {
 public:
  COMPONENT(CharacterJoint)
  glm::vec3 axis{1.0f, 0.0f, 0.0f};
  glm::vec3 swing_axis{0.0f, 1.0f, 0.0f};
  float low_twist_limit = -20.0f;
  float high_twist_limit = 70.0f;
  float swing1_limit = 40.0f;
  float swing2_limit = 40.0f;
  FIELDS(connected_body, anchor, axis, swing_axis, low_twist_limit, high_twist_limit, swing1_limit, swing2_limit,
         break_force, break_torque)

 protected:
  glm::quat frame_rotation() const override;
  bool fields_changed() const override {
    return low_twist_limit != built_low_ || high_twist_limit != built_high_ || swing1_limit != built_swing1_ ||
           swing2_limit != built_swing2_;
  }
  std::unique_ptr<btTypedConstraint> build_constraint(btRigidBody& own, btRigidBody& other,
                                                      const btTransform& own_frame,
                                                      const btTransform& other_frame) override;

 private:
  float built_low_ = 0.0f, built_high_ = 0.0f, built_swing1_ = 0.0f, built_swing2_ = 0.0f;
};

}  // namespace engine
