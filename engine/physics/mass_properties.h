#pragma once
// Mass properties of a compound of colliders (engine-internal). Bullet puts a body's centre of
// mass at its origin and wants its inertia as a diagonal in the body's axes, so we derive both
// from the colliders ourselves: mass spread by volume, inertia by the parallel-axis rule.
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <span>

class btCollisionShape;

namespace engine {

struct MassPart {
  const btCollisionShape* shape;
  btTransform pose;  // in the body's frame
};

// Exact for boxes, spheres and capsules; the bounding box for other convex shapes; 0 for
// triangle meshes and height fields, which carry no mass.
float shape_volume(const btCollisionShape& shape);

// Volume-weighted centre of the parts; the origin when they have no volume.
btVector3 volume_centroid(std::span<const MassPart> parts);

// Diagonal of the inertia tensor about `center` in the body's axes, for the mass spread over the
// parts by volume (products of inertia are dropped). A body without volume gets a 1 m sphere's.
btVector3 diagonal_inertia(std::span<const MassPart> parts, const btVector3& center, float mass);

}  // namespace engine
