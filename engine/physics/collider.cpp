/*
 * Builds the Bullet shape of each collider type and enters or removes colliders from the physics
 * world as they are enabled, disabled or destroyed. Each build_shape first records the fields it
 * reads, which shape_fields_changed later compares with the current ones, and then works the
 * object's scale into the dimensions. Recording comes before the early returns, so fields that
 * yield no shape also count as built until they change.
 */
#include "engine/physics/collider.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace engine {

REGISTER_COMPONENT(BoxCollider);
REGISTER_COMPONENT(SphereCollider);
REGISTER_COMPONENT(CapsuleCollider);
REGISTER_COMPONENT(MeshCollider);
REGISTER_COMPONENT(TerrainCollider);
namespace {
// Bullet's convex hulls grow by their margin; keep it small.
constexpr float hull_margin = 0.01f;

float largest(glm::vec3 v) { return std::max({v.x, v.y, v.z}); }
}  // namespace

// Defined here because the header only forward-declares the Bullet types its unique_ptr members
// own.
Collider::Collider() = default;

Collider::~Collider() {
  if (physics_) physics_->remove_collider(*this);
}

RigidBody* Collider::attached_rigidbody() const {
  if (moves_by_itself()) return nullptr;
  // A disabled body does not end the search: the walk goes on to the parent's body.
  for (const SceneObject* o = &object(); o; o = o->parent())
    if (RigidBody* body = o->get_component<RigidBody>(); body && body->enabled()) return body;
  return nullptr;
}

void Collider::on_enable() { world().service<PhysicsWorld>().add_collider(*this); }

void Collider::on_disable() {
  if (physics_) physics_->remove_collider(*this);
}

std::unique_ptr<btCollisionShape> BoxCollider::build_shape(glm::vec3 scale, bool) {
  built_size_ = size;
  // btBoxShape takes half extents, so a size of (2, 4, 6) at scale 1 becomes (1, 2, 3).
  return std::make_unique<btBoxShape>(to_bt(glm::abs(size) * scale * 0.5f));
}

std::unique_ptr<btCollisionShape> SphereCollider::build_shape(glm::vec3 scale, bool) {
  built_radius_ = radius;
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2) gives 1.5.
  return std::make_unique<btSphereShape>(std::abs(radius) * largest(scale));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::build_shape(glm::vec3 scale, bool) {
  built_radius_ = radius;
  built_height_ = height;
  built_direction_ = direction;
  int axis = std::clamp(direction, 0, 2);
  float axis_scale = scale[axis];
  // The modulo picks the two axes other than `axis`: for Z (2) these are 0 and 1.
  float across_scale = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  float r = std::abs(radius) * across_scale;
  // Bullet's capsule height excludes the caps: height 2 with radius 0.5 leaves 1. A height below
  // the diameter gives 0, which is a sphere.
  float straight = std::max(0.0f, std::abs(height) * axis_scale - 2.0f * r);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
  return std::make_unique<btCapsuleShape>(r, straight);
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

std::unique_ptr<btCollisionShape> MeshCollider::build_shape(glm::vec3 scale, bool on_body) {
  built_vertices_ = vertices;
  built_triangles_ = triangles;
  built_convex_ = convex;
  mesh_.reset();
  if (vertices.empty()) return nullptr;
  if (convex || on_body) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which is then done once after the last point.
    for (glm::vec3 v : vertices) hull->addPoint(to_bt(v * scale), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(hull_margin);
    return hull;
  }
  auto mesh = std::make_unique<btTriangleMesh>();
  int count = static_cast<int>(vertices.size());
  int skipped = 0;
  // One or two leftover indices are ignored: seven indices make two triangles.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    // Checked before the indices are used, as a bad one would read outside `vertices`.
    if (std::min({a, b, c}) < 0 || std::max({a, b, c}) >= count) {
      ++skipped;
      continue;
    }
    mesh->addTriangle(to_bt(vertices[a] * scale), to_bt(vertices[b] * scale), to_bt(vertices[c] * scale));
  }
  if (skipped > 0)
    log_warning("mesh collider on '{}': {} triangles name vertices outside its {} vertices", object().name(),
                skipped, count);
  if (mesh->getNumTriangles() == 0) return nullptr;
  // The shape refers to these triangles without copying them, so the collider has to hold them.
  mesh_ = std::move(mesh);
  return std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true);
}

std::unique_ptr<btCollisionShape> TerrainCollider::build_shape(glm::vec3 scale, bool) {
  built_resolution_ = resolution;
  built_size_ = size;
  built_heights_ = heights;
  int n = resolution;
  if (n < 2) return nullptr;
  // The cast makes the product std::size_t, so a large resolution does not overflow int.
  if (heights.size() != static_cast<std::size_t>(n) * n) {
    log_warning("terrain collider on '{}': {} heights for resolution {} (needs {})", object().name(),
                heights.size(), n, n * n);
    return nullptr;
  }
  glm::vec3 extent = glm::abs(size);
  // The height field reads this buffer in place, which is why it is a member and not a local.
  samples_.resize(heights.size());
  std::transform(heights.begin(), heights.end(), samples_.begin(),
                 [&](float h) { return std::clamp(h, 0.0f, 1.0f) * extent.y; });
  // Bullet centres the field on its bounds; shape_origin() puts that centre where it belongs.
  auto field = std::make_unique<btHeightfieldTerrainShape>(n, n, samples_.data(), 0.0f, extent.y, 1, false);
  // n samples span n - 1 cells: 101 samples over 100 m are 1 m apart. The samples are already
  // multiplied by extent.y, so Y takes only the object's scale.
  field->setLocalScaling(btVector3(extent.x / (n - 1) * scale.x, scale.y, extent.z / (n - 1) * scale.z));
  return field;
}

}  // namespace engine
