#pragma once
// Colliders: the shapes of the physics world. A collider without a rigid body of its own joins the
// nearest body on its object or an ancestor (the body's compound shape); with none it is static.
// Shape fields are plain values: the physics world compares them with what it last built before
// every step and query, so writing the value a field already has changes nothing.
#include "engine/core/component.h"
#include "engine/physics/pose_watch.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btTriangleMesh;

namespace engine {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
 public:
  bool is_trigger = false;
  glm::vec3 center{0.0f};  // shape centre in the object's space

  Collider();
  ~Collider() override;

  // The enabled body on this object or its nearest ancestor; null for a static collider and for a
  // collider that moves by itself (the character controller).
  RigidBody* attached_rigidbody() const;
  // The Bullet shape as last built; null while the collider is out of the world or shapeless.
  const btCollisionShape* bullet_shape() const { return shape_.get(); }

  void on_enable() override;
  void on_disable() override;

 protected:
  // Where the shape's centre sits in the object's space, before the object's scale.
  virtual glm::vec3 shape_origin() const { return center; }
  // True when a shape field differs from what the current shape was built from.
  virtual bool shape_fields_changed() const = 0;
  // Builds the shape for the object's scale (absolute) and remembers the fields it used. Null when
  // the fields describe nothing. `on_body`: the shape moves with a rigid body, so it must be convex.
  virtual std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, bool on_body) = 0;

 private:
  friend class PhysicsWorld;

  // A collider that moves by itself, as a kinematic body would (the character controller): it
  // joins no body and pairs with triggers and dynamic bodies.
  virtual bool moves_by_itself() const { return false; }

  // Bookkeeping of the physics world.
  PhysicsWorld* physics_ = nullptr;  // set while in the world
  std::size_t slot_ = 0;             // index in the world's collider list
  std::uint64_t serial_ = 0;         // new whenever the collider takes a new part in contact pairs
  RigidBody* body_ = nullptr;        // the body whose shape it is part of
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own Bullet object: static colliders and triggers on bodies
  bool shape_built_ = false;
  bool built_on_body_ = false;
  bool built_trigger_ = false;
  int built_layer_ = 0;
  glm::vec3 built_scale_{1.0f};
  bool stale_ = true;  // its Bullet part must be rebuilt
  PoseWatch watch_;    // the chain up to the body's object, or to the root
  glm::vec3 measured_origin_{0.0f};
  glm::vec3 pose_position_{0.0f};  // shape centre: world (static) or in the body object's frame
  glm::quat pose_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 pose_scale_{1.0f};  // the object's absolute world scale
};

class BoxCollider final : public Collider {
 public:
  COMPONENT(BoxCollider)
  glm::vec3 size{1.0f};
  FIELDS(is_trigger, center, size)

 protected:
  bool shape_fields_changed() const override { return size != built_size_; }
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, bool on_body) override;

 private:
  glm::vec3 built_size_{0.0f};
};

class SphereCollider final : public Collider {
 public:
  COMPONENT(SphereCollider)
  float radius = 0.5f;
  FIELDS(is_trigger, center, radius)

 protected:
  bool shape_fields_changed() const override { return radius != built_radius_; }
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, bool on_body) override;

 private:
  float built_radius_ = 0.0f;
};

class CapsuleCollider final : public Collider {
 public:
  COMPONENT(CapsuleCollider)
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // axis: 0 = X, 1 = Y, 2 = Z
  FIELDS(is_trigger, center, radius, height, direction)

 protected:
  bool shape_fields_changed() const override {
    return radius != built_radius_ || height != built_height_ || direction != built_direction_;
  }
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, bool on_body) override;

 private:
  float built_radius_ = 0.0f;
  float built_height_ = 0.0f;
  int built_direction_ = 0;
};

// A triangle mesh: static triangles, or their convex hull when `convex` is set. On a rigid body it
// always collides as its convex hull (moving triangle meshes do not collide in Bullet).
class MeshCollider final : public Collider {
 public:
  COMPONENT(MeshCollider)
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  bool convex = false;
  FIELDS(is_trigger, center, vertices, triangles, convex)

  MeshCollider();
  ~MeshCollider() override;

 protected:
  bool shape_fields_changed() const override {
    return convex != built_convex_ || vertices != built_vertices_ || triangles != built_triangles_;
  }
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, bool on_body) override;

 private:
  std::vector<glm::vec3> built_vertices_;
  std::vector<int> built_triangles_;
  bool built_convex_ = false;
  std::unique_ptr<btTriangleMesh> mesh_;  // the triangles a static mesh shape reads
};

// A height field on the object's X–Z plane: from the object's origin `size.x` along X and `size.z`
// along Z, heights from 0 to `size.y`. `heights` holds resolution × resolution samples in [0, 1],
// row by row along Z, each row along X.
class TerrainCollider final : public Collider {
 public:
  COMPONENT(TerrainCollider)
  int resolution = 0;
  glm::vec3 size{100.0f, 10.0f, 100.0f};
  std::vector<float> heights;
  FIELDS(is_trigger, center, resolution, size, heights)

 protected:
  glm::vec3 shape_origin() const override { return center + size * 0.5f; }
  bool shape_fields_changed() const override {
    return resolution != built_resolution_ || size != built_size_ || heights != built_heights_;
  }
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, bool on_body) override;

 private:
  int built_resolution_ = 0;
  glm::vec3 built_size_{0.0f};
  std::vector<float> built_heights_;
  std::vector<float> samples_;  // heights in metres, read by the shape
};

}  // namespace engine
