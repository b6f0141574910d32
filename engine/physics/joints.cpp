// Joints as Bullet constraints. The joint system brings every joint up to date before each
// physics step (after the scene was pushed to Bullet), checks the break limits before each
// sub-step, and drops a joint's constraint the moment one of its bodies leaves the Bullet world.
#include "engine/physics/joints.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <vector>

namespace engine {

REGISTER_COMPONENT(HingeJoint);
REGISTER_COMPONENT(FixedJoint);
REGISTER_COMPONENT(CharacterJoint);

namespace {

glm::vec3 unit_or(glm::vec3 v, glm::vec3 fallback) {
  float length = glm::length(v);
  return length > 1e-6f && std::isfinite(length) ? v / length : fallback;
}

glm::vec3 divide_or_zero(glm::vec3 a, glm::vec3 b) {
  return {b.x != 0 ? a.x / b.x : 0.0f, b.y != 0 ? a.y / b.y : 0.0f, b.z != 0 ? a.z / b.z : 0.0f};
}

// A frame given in a body's object space, in its Bullet body's space: the same axes, the origin
// moved to the centre of mass and scaled.
btTransform body_frame(const RigidBody& body, glm::vec3 point, glm::quat rotation) {
  return to_bt(rotation, body.transform().lossy_scale() * (point - body.center_of_mass()));
}

}  // namespace

class JointSystem : public Service, public PhysicsWorld::SubstepHandler, public PhysicsWorld::BodyListener {
 public:
  explicit JointSystem(World& world) : Service(world), physics_(world.service<PhysicsWorld>()) {}

  PhysicsWorld& physics() { return physics_; }

  void add(Joint& joint) {
    if (std::find(joints_.begin(), joints_.end(), &joint) != joints_.end()) return;
    joints_.push_back(&joint);
    // Registered only while there are joints, so the physics world never outlives a stale one.
    if (joints_.size() == 1) {
      physics_.add_substep_handler(this);
      physics_.add_body_listener(this);
    }
  }

  void remove(Joint& joint) {
    if (std::erase(joints_, &joint) == 0 || !joints_.empty()) return;
    physics_.remove_substep_handler(this);
    physics_.remove_body_listener(this);
  }

  void before_step() override {
    for (Joint* joint : joints_) joint->update();
  }

  void substep(float) override {
    // Bullet's feedback holds what the previous sub-step applied.
    std::vector<Joint*> broken;
    for (Joint* joint : joints_)
      if (joint->overloaded()) broken.push_back(joint);
    for (Joint* joint : broken) {
      joint->release();
      world().destroy(*joint);
    }
  }

  void body_leaving(RigidBody& body) override {
    for (Joint* joint : joints_)
      if (joint->built_own_ == &body || joint->built_other_ == &body) joint->release();
  }

 private:
  PhysicsWorld& physics_;
  std::vector<Joint*> joints_;
};

// ---------------------------------------------------------------- Joint

Joint::Joint() : feedback_(std::make_unique<btJointFeedback>()) {}

Joint::~Joint() {
  if (system_) {
    release();
    system_->remove(*this);
  }
}

void Joint::on_enable() {
  system_ = &world().service<JointSystem>();
  system_->add(*this);
}

void Joint::on_disable() {
  if (!system_) return;
  release();
  system_->remove(*this);
  system_ = nullptr;
}

void Joint::update() {
  RigidBody* own = get_component<RigidBody>();
  RigidBody* other = connected_body.get();
  if (!own && !warned_) {
    log_warning("{} on '{}' has no rigid body to join", type_name(), object().name());
    warned_ = true;
  }
  if (!other) derived_for_.reset();  // cleared: the next body is coupled afresh
  btRigidBody* a = own ? own->bullet_body() : nullptr;
  btRigidBody* b = other ? other->bullet_body() : nullptr;
  if (!a || !b || a == b || !a->isInWorld() || !b->isInWorld()) {
    release();
    return;
  }
  glm::quat rotation = frame_rotation();
  if (connected_body != derived_for_ || anchor != derived_anchor_ || rotation != derived_rotation_) {
    release();
    derive(*own, *other, rotation);
  }
  if (constraint_ && own == built_own_ && other == built_other_ && !fields_changed()) return;
  release();
  build(*own, *other, rotation);
}

void Joint::derive(RigidBody& own, RigidBody& other, glm::quat rotation) {
  // Both Bullet bodies stand where the scene has them: it was pushed to Bullet just before.
  btTransform world = own.bullet_body()->getWorldTransform() * body_frame(own, anchor, rotation);
  btTransform in_other = other.bullet_body()->getWorldTransform().inverse() * world;
  glm::vec3 scale = other.transform().lossy_scale();
  connected_anchor_ = other.center_of_mass() + divide_or_zero(to_glm(in_other.getOrigin()), scale);
  connected_rotation_ = to_glm(in_other.getRotation());
  derived_for_ = connected_body;
  derived_anchor_ = anchor;
  derived_rotation_ = rotation;
}

void Joint::build(RigidBody& own, RigidBody& other, glm::quat rotation) {
  btTransform own_frame = body_frame(own, anchor, rotation);
  constraint_ = build_constraint(*own.bullet_body(), *other.bullet_body(), own_frame,
                                 body_frame(other, connected_anchor_, connected_rotation_));
  feedback_->m_appliedForceBodyA.setZero();
  feedback_->m_appliedTorqueBodyA.setZero();
  feedback_->m_appliedForceBodyB.setZero();
  feedback_->m_appliedTorqueBodyB.setZero();
  constraint_->setJointFeedback(feedback_.get());
  system_->physics().bullet().addConstraint(constraint_.get(), true);  // joined bodies never collide
  built_own_ = &own;
  built_other_ = &other;
  built_anchor_in_body_ = to_glm(own_frame.getOrigin());
}

void Joint::release() {
  if (!constraint_) return;
  system_->physics().bullet().removeConstraint(constraint_.get());
  constraint_.reset();
  built_own_ = built_other_ = nullptr;
}

glm::vec3 Joint::current_force() const {
  return constraint_ ? to_glm(feedback_->m_appliedForceBodyA) : glm::vec3(0.0f);
}

glm::vec3 Joint::current_torque() const {
  if (!constraint_) return glm::vec3(0.0f);
  // Bullet gives the torque about the centre of mass; the force's own moment is taken out.
  const btRigidBody& body = *built_own_->bullet_body();
  btVector3 arm = body.getWorldTransform().getBasis() * to_bt(built_anchor_in_body_);
  return to_glm(feedback_->m_appliedTorqueBodyA - arm.cross(feedback_->m_appliedForceBodyA));
}

bool Joint::overloaded() const {
  if (!constraint_ || (break_force >= unbreakable && break_torque >= unbreakable)) return false;
  return glm::length(current_force()) > break_force || glm::length(current_torque()) > break_torque;
}

// ---------------------------------------------------------------- the joints

glm::quat HingeJoint::frame_rotation() const {
  // Bullet's hinge turns about the frame's Z axis.
  return glm::rotation(glm::vec3(0, 0, 1), unit_or(axis, glm::vec3(1, 0, 0)));
}

std::unique_ptr<btTypedConstraint> HingeJoint::build_constraint(btRigidBody& own, btRigidBody& other,
                                                                const btTransform& own_frame,
                                                                const btTransform& other_frame) {
  built_use_limits_ = use_limits;
  built_min_ = min;
  built_max_ = max;
  auto hinge = std::make_unique<btHingeConstraint>(own, other, own_frame, other_frame);
  if (use_limits) hinge->setLimit(glm::radians(std::min(min, max)), glm::radians(std::max(min, max)));
  return hinge;
}

float HingeJoint::angle() const {
  auto* hinge = static_cast<btHingeConstraint*>(constraint());
  return hinge ? glm::degrees(static_cast<float>(hinge->getHingeAngle())) : 0.0f;
}

std::unique_ptr<btTypedConstraint> FixedJoint::build_constraint(btRigidBody& own, btRigidBody& other,
                                                                const btTransform& own_frame,
                                                                const btTransform& other_frame) {
  return std::make_unique<btFixedConstraint>(own, other, own_frame, other_frame);
}

glm::quat CharacterJoint::frame_rotation() const {
  // Bullet's cone twists about the frame's X axis and swings about Z (swing 1) and Y (swing 2).
  glm::vec3 x = unit_or(axis, glm::vec3(1, 0, 0));
  glm::vec3 z = swing_axis - x * glm::dot(swing_axis, x);
  z = unit_or(z, glm::rotation(glm::vec3(1, 0, 0), x) * glm::vec3(0, 0, 1));
  return glm::quat_cast(glm::mat3(x, glm::cross(z, x), z));
}

std::unique_ptr<btTypedConstraint> CharacterJoint::build_constraint(btRigidBody& own, btRigidBody& other,
                                                                    const btTransform& own_frame,
                                                                    const btTransform& other_frame) {
  built_low_ = low_twist_limit;
  built_high_ = high_twist_limit;
  built_swing1_ = swing1_limit;
  built_swing2_ = swing2_limit;
  // Bullet limits the twist evenly either way: the connected frame is turned to the middle of the
  // range, which turns the swing cone with it by that angle.
  float low = std::min(low_twist_limit, high_twist_limit), high = std::max(low_twist_limit, high_twist_limit);
  btTransform centred = other_frame * btTransform(btQuaternion(btVector3(1, 0, 0), glm::radians((low + high) / 2)));
  auto cone = std::make_unique<btConeTwistConstraint>(own, other, own_frame, centred);
  cone->setLimit(glm::radians(std::max(swing1_limit, 0.0f)), glm::radians(std::max(swing2_limit, 0.0f)),
                 glm::radians((high - low) / 2));
  return cone;
}

}  // namespace engine
