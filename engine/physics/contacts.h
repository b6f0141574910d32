#pragma once
// What a collision callback receives. Each side gets the other side's collider, body and object;
// normals point from the other collider toward the receiver; relative velocity is the other
// body's velocity minus the receiver's, both as they were before the step that made the contact.
#include <glm/vec3.hpp>

#include <vector>

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
  glm::vec3 point;
  glm::vec3 normal;
  float separation;  // negative while the shapes overlap
};

struct Collision {
  Collider* collider;    // the other collider
  RigidBody* rigidbody;  // its body, null for a static collider
  SceneObject* object;   // the other collider's object
  glm::vec3 relative_velocity;
  std::vector<ContactPoint> contacts;
};

}  // namespace engine
