#pragma once
// Copies of object trees at run time: an object and its descendants with all their components,
// the components' enabled flags and field values. References that point into the copied tree
// point into the copy; references elsewhere are kept.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class SceneObject;

// The copy keeps the source's name, tag, layer, own active flag and local pose, under `parent`
// (a root when null). It is live when its own flag is set and its parent is live, and then its
// creation steps have run when this returns. The source may be a scene object or a resource
// template.
SceneObject& instantiate(const SceneObject& source, SceneObject* parent = nullptr);

// The same, with the copy placed at a world position and rotation.
SceneObject& instantiate(const SceneObject& source, glm::vec3 position, glm::quat rotation,
                         SceneObject* parent = nullptr);

}  // namespace engine
