#pragma once
// A ray-cast wheel on a child object of a dynamic body: suspension, tyre grip from friction
// curves, drive, brake and steering, solved with every other wheel of the body inside the
// physics sub-steps. The wheel hangs below the object's point `center`, which is the top of its
// suspension travel; it acts along the object's down and steers about the object's up.
#include "engine/core/component.h"
#include "engine/physics/wheel_settings.h"
#include "engine/physics/wheel_solver.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class RigidBody;

class WheelCollider : public Component {
 public:
  COMPONENT(WheelCollider)
  float radius = 0.5f;
  float mass = 20;
  float suspension_distance = 0.3f;
  float force_app_point_distance = 0;  // tyre forces act this far above the contact
  glm::vec3 center{0.0f};
  JointSpring suspension_spring;
  WheelFrictionCurve forward_friction = default_forward_friction;
  WheelFrictionCurve sideways_friction = default_sideways_friction;
  float wheel_damping_rate = 0.25f;
  FIELDS(radius, mass, suspension_distance, force_app_point_distance, center, suspension_spring, forward_friction,
         sideways_friction, wheel_damping_rate)

  // Inputs, kept until written again; they act from the next physics step.
  float motor_torque = 0;  // N·m about the axle; negative drives backwards
  float brake_torque = 0;  // N·m, >= 0; any value up to the largest float locks the wheel
  float steer_angle = 0;   // degrees about the object's up, positive turns right

  void on_enable() override;
  void on_disable() override;

  float rpm() const;
  bool is_grounded() const { return model_.grounded; }
  // False and a zeroed record (normal the zero vector, slips 0) while the wheel is in the air.
  bool get_ground_hit(WheelHit& hit) const;
  // Wheel centre with the suspension travel, and its rotation with steering and spin (about x).
  void get_world_pose(glm::vec3& position, glm::quat& rotation) const;
  RigidBody* attached_rigidbody() const;

 private:
  friend class WheelSystem;
  WheelModel model_;
};

}  // namespace engine
