/*
 * Derives world poses from local position, rotation and scale by recursing up the parent chain,
 * with no cached result. World setters run the other way: they convert the value into the parent's
 * space and store only local fields, so a later move of the parent carries the child along.
 * Without a parent, local and world values coincide.
 */
#include "engine/core/transform.h"

#include "engine/core/scene_object.h"
#include "engine/math/rotation.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Transform* Transform::parent() const {
  SceneObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

const std::shared_ptr<Lifetime>& Transform::lifetime() const { return owner_.lifetime(); }

glm::vec3 Transform::local_euler_angles() const { return to_euler(local_rotation_); }
void Transform::set_local_euler_angles(glm::vec3 degrees) { local_rotation_ = from_euler(degrees); }

// Scale applies first, then rotation, then translation, the same order that transform_point uses.
glm::mat4 Transform::local_to_world() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
                    glm::scale(glm::mat4(1.0f), local_scale_);
  const Transform* p = parent();
  return p ? p->local_to_world() * local : local;
}

glm::mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

glm::vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transform_point(local_position_) : local_position_;
}

glm::quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? glm::normalize(p->rotation() * local_rotation_) : local_rotation_;
}

glm::vec3 Transform::lossy_scale() const {
  const Transform* p = parent();
  return p ? p->lossy_scale() * local_scale_ : local_scale_;
}

glm::vec3 Transform::euler_angles() const { return to_euler(rotation()); }

// For a parent at (10,0,0) with scale 2 and no rotation, world (14,0,0) is stored as local
// (2,0,0).
void Transform::set_position(glm::vec3 p) {
  const Transform* parent_transform = parent();
  local_position_ = parent_transform ? parent_transform->inverse_transform_point(p) : p;
}

void Transform::set_rotation(glm::quat q) {
  const Transform* p = parent();
  local_rotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
}

void Transform::set_euler_angles(glm::vec3 degrees) { set_rotation(from_euler(degrees)); }

void Transform::set_position_and_rotation(glm::vec3 p, glm::quat q) {
  set_position(p);
  set_rotation(q);
}

glm::vec3 Transform::transform_point(glm::vec3 local) const {
  glm::vec3 here = local_position_ + local_rotation_ * (local_scale_ * local);
  const Transform* p = parent();
  return p ? p->transform_point(here) : here;
}

// Undoes the outermost ancestor first, then each level down to this one. The scale must be nonzero
// on all axes, since it is divided out.
glm::vec3 Transform::inverse_transform_point(glm::vec3 world) const {
  const Transform* p = parent();
  glm::vec3 in_parent = p ? p->inverse_transform_point(world) : world;
  glm::vec3 unrotated = glm::inverse(local_rotation_) * (in_parent - local_position_);
  return unrotated / local_scale_;
}

void Transform::rotate(glm::vec3 degrees) { set_local_rotation(local_rotation_ * from_euler(degrees)); }

// The turn multiplies from the left, so it is about world axes; rotate() multiplies from the right
// for the object's own axes.
void Transform::rotate_world(glm::vec3 degrees) { set_rotation(from_euler(degrees) * rotation()); }

void Transform::look_at(glm::vec3 point, glm::vec3 up) {
  glm::vec3 direction = point - position();
  // Compares squared length, so points nearer than 1e-6 units count as being here and give no
  // direction.
  if (glm::dot(direction, direction) < 1e-12f) return;
  set_rotation(look_rotation(direction, up));
}

}  // namespace engine
