#pragma once
// Results and options of the physics queries (ray casts, sphere casts, overlaps). The queries
// themselves are members of PhysicsWorld.
#include <glm/vec3.hpp>

namespace engine {

class Collider;
class RigidBody;

enum class TriggerInteraction { ignore, collide };

struct RaycastHit {
  glm::vec3 point;
  glm::vec3 normal;
  float distance;
  Collider* collider;
  RigidBody* rigidbody;  // the collider's body, null for a static collider
};

}  // namespace engine
