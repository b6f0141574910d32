/*
 * Copies values component by component in both directions; poses carry rotation and position but
 * no scale.
 */
#pragma once
// Conversions between GLM and Bullet values (engine-internal).
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

inline btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform to_bt(glm::quat rotation, glm::vec3 position) {
  return btTransform(to_bt(rotation), to_bt(position));
}
inline glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// The glm::quat constructor takes w first, whereas btQuaternion takes it last, so the components
// must be reordered here.
inline glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

}  // namespace engine
