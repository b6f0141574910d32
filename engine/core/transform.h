#pragma once
// Position, rotation and scale of a scene object, relative to its parent. World values are
// composed from the parent chain on every read, so any thread may read them while nothing writes.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>

namespace engine {

class SceneObject;
struct Lifetime;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return owner_; }
  Transform* parent() const;
  const std::shared_ptr<Lifetime>& lifetime() const;

  // Local pose.
  glm::vec3 local_position() const { return local_position_; }
  glm::quat local_rotation() const { return local_rotation_; }
  glm::vec3 local_scale() const { return local_scale_; }
  glm::vec3 local_euler_angles() const;  // degrees, each in [0, 360)
  void set_local_position(glm::vec3 p) { local_position_ = p; }
  void set_local_rotation(glm::quat q) { local_rotation_ = glm::normalize(q); }
  void set_local_scale(glm::vec3 s) { local_scale_ = s; }
  void set_local_euler_angles(glm::vec3 degrees);

  // World pose.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossy_scale() const;
  glm::vec3 euler_angles() const;  // degrees, each in [0, 360)
  void set_position(glm::vec3 p);
  void set_rotation(glm::quat q);
  void set_euler_angles(glm::vec3 degrees);
  void set_position_and_rotation(glm::vec3 p, glm::quat q);

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 local_to_world() const;
  glm::mat4 world_to_local() const;

  // Points include scale; directions are rotated only.
  glm::vec3 transform_point(glm::vec3 local) const;
  glm::vec3 inverse_transform_point(glm::vec3 world) const;
  glm::vec3 transform_direction(glm::vec3 local) const { return rotation() * local; }
  glm::vec3 inverse_transform_direction(glm::vec3 world) const {
    return glm::inverse(rotation()) * world;
  }

  void translate(glm::vec3 world_offset) { set_position(position() + world_offset); }
  // Rotates about the object's own axes by Euler angles in degrees.
  void rotate(glm::vec3 degrees);
  void rotate_world(glm::vec3 degrees);
  // Turns forward toward the point with world up as up; no change when the point is here.
  void look_at(glm::vec3 point, glm::vec3 up = {0, 1, 0});

 private:
  SceneObject& owner_;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};
};

}  // namespace engine
