#pragma once
// A kinematic capsule moved by sweeps: `move` slides it along what it hits, climbs steps up to the
// step offset and walkable slopes up to the slope limit, and reports what it touched.
//
// The controller is a collider of its own: the capsule of `height`, `radius` and `center` (in the
// object's space, standing along the object's up axis) is in the physics world while the
// controller is enabled on a live object. Trigger colliders report it like a kinematic body, to
// the components of its object; dynamic bodies bounce off it and never push it; ray casts, sphere
// casts and overlaps find it, and the collider they return is the controller itself.
#include "engine/physics/collider.h"

#include <glm/vec3.hpp>

namespace engine {

// What a move touched, as a bit set.
enum class CollisionFlags : unsigned { none = 0, sides = 1, above = 2, below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool has(CollisionFlags set, CollisionFlags flag) { return (set & flag) != CollisionFlags::none; }

class CharacterController final : public Collider {
 public:
  COMPONENT(CharacterController)
  float height = 2.0f;  // end to end, caps included
  float radius = 0.5f;
  // `center` (of Collider): the capsule's centre in the object's space.
  float step_offset = 0.3f;          // highest step climbed, m, when the last move ended grounded
  float slope_limit = 45.0f;         // steepest ground walked up, degrees
  float skin_width = 0.08f;          // gap kept to what the capsule touches, m
  float min_move_distance = 0.001f;  // shorter moves do nothing
  FIELDS(height, radius, center, step_offset, slope_limit, skin_width, min_move_distance)

  // Moves by the world displacement as far as the obstacles let it. Does nothing while disabled
  // or dormant (and returns none); a move shorter than `min_move_distance` keeps the place and
  // the flags of the last move, and returns those.
  CollisionFlags move(glm::vec3 displacement);

  CollisionFlags collision_flags() const { return flags_; }
  bool is_grounded() const { return has(flags_, CollisionFlags::below); }
  // The distance actually moved in the current fixed step (or frame) over its length.
  glm::vec3 velocity() const { return velocity_; }

 protected:
  bool shape_fields_changed() const override { return height != built_height_ || radius != built_radius_; }
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, bool on_body) override;

 private:
  bool moves_by_itself() const override { return true; }

  struct Hit;
  class Sweeper;
  glm::vec3 slide(const Sweeper& sweeper, glm::vec3 from, glm::vec3 motion, CollisionFlags& flags) const;
  void record_velocity(glm::vec3 moved);

  float built_height_ = 0.0f;
  float built_radius_ = 0.0f;
  CollisionFlags flags_ = CollisionFlags::none;
  glm::vec3 velocity_{0.0f};
  glm::vec3 moved_this_step_{0.0f};
  long velocity_key_ = 0;  // the fixed step (or frame) moved_this_step_ belongs to
};

}  // namespace engine
