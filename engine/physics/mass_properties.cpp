/*
 * Computes the volume, centroid and inertia of a body made of posed shapes, at uniform density:
 * each part weighs in by its share of the total volume. Centroid and inertia both rest on
 * shape_volume, so a part rated zero adds nothing to either. Overlapping parts each count in full.
 */
#include "engine/physics/mass_properties.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btMatrix3x3.h>

#include <algorithm>

namespace engine {
namespace {
constexpr float pi = 3.14159265f;
}

float shape_volume(const btCollisionShape& shape) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      return 8.0f * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = static_cast<const btSphereShape&>(shape).getRadius();
      return 4.0f / 3.0f * pi * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      float r = capsule.getRadius();
      // Cylinder plus two caps that form one sphere: radius 1 and half height 1 give pi * (2 +
      // 4/3), about 10.47.
      return pi * r * r * (2.0f * capsule.getHalfHeight() + 4.0f / 3.0f * r);
    }
    default:
      break;
  }
  // Other convex shapes count as their bounding box, non-convex ones as zero.
  if (!shape.isConvex()) return 0.0f;
  btVector3 min, max;
  shape.getAabb(btTransform::getIdentity(), min, max);
  btVector3 d = max - min;
  return d.x() * d.y() * d.z();
}

btVector3 volume_centroid(std::span<const MassPart> parts) {
  btVector3 sum(0, 0, 0);
  float volume = 0.0f;
  for (const MassPart& p : parts) {
    float v = shape_volume(*p.shape);
    sum += p.pose.getOrigin() * v;
    volume += v;
  }
  return volume > 0.0f ? sum / volume : btVector3(0, 0, 0);
}

btVector3 diagonal_inertia(std::span<const MassPart> parts, const btVector3& center, float mass) {
  float volume = 0.0f;
  for (const MassPart& p : parts) volume += shape_volume(*p.shape);
  if (volume <= 0.0f) {
    float i = 0.4f * mass * 0.25f;  // solid sphere of radius 0.5
    return {i, i, i};
  }
  btMatrix3x3 total(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (const MassPart& p : parts) {
    float part_mass = mass * shape_volume(*p.shape) / volume;
    if (part_mass <= 0.0f) continue;
    btVector3 local;
    p.shape->calculateLocalInertia(part_mass, local);
    const btMatrix3x3& r = p.pose.getBasis();
    // R * D * R^T turns the part's diagonal inertia into body axes; scaled multiplies the columns
    // of R.
    btMatrix3x3 rotated = r.scaled(local) * r.transpose();
    btVector3 d = p.pose.getOrigin() - center;
    float d2 = d.length2();
    // Parallel axis term per unit mass: an offset of (2, 0, 0) adds 0, 4, 4 on the diagonal.
    btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),  //
                      -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),  //
                      -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
    for (int row = 0; row < 3; ++row) total[row] += rotated[row] + shift[row] * part_mass;
  }
  // A degenerate part (a flat box) must not lock an axis: keep every component positive.
  float floor = 1e-6f * mass;
  // Off-diagonal terms are dropped, so the result describes the body fully only when its principal
  // axes match the body axes.
  return {std::max(total[0][0], floor), std::max(total[1][1], floor), std::max(total[2][2], floor)};
}

}  // namespace engine
