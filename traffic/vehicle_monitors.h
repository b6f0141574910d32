#pragma once
// Small monitors for vehicles: KrCheckFlip removes a vehicle that has lain flipped for a while far
// from the player, KrCheckForCrashState sends a flipped vehicle (and, optionally, one far away and
// out of sight) back to its pool, and KrSpringBalance is an anti-roll bar between two wheels.
#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"

// Upside down, on its side (up within about 7° of horizontal) or rolled far over (right within
// about 34° of vertical).
bool is_flipped(const engine::Transform& transform);

class KrCheckFlip : public engine::Component {
 public:
  COMPONENT(KrCheckFlip)
  bool Reset = false;
  float mytime = 0;  // seconds spent flipped, never reset
  engine::Ref<engine::SceneObject> player;
  FIELDS(Reset, mytime, player)

  void on_start() override;
  // Destroys the vehicle after 5 s flipped, unless the player is within 100 m.
  void tick() override;
};

class KrCheckForCrashState : public engine::Component {
 public:
  COMPONENT(KrCheckForCrashState)
  bool OptimizeForMobile = false;  // also recycle vehicles far away and out of sight
  float UpdateSpeed = 5;           // seconds between those checks
  engine::Ref<engine::SceneObject> player;
  engine::Ref<engine::MeshRenderer> mesh;
  FIELDS(OptimizeForMobile, UpdateSpeed, player, mesh)

  // Deactivates the vehicle when it is more than 100 m from the player and not seen by any camera.
  void UpdateVehicleState();
  METHODS(UpdateVehicleState)

  void on_start() override;
  // Deactivates a flipped vehicle at once.
  void tick() override;
};

class KrSpringBalance : public engine::Component {
 public:
  COMPONENT(KrSpringBalance)
  engine::Ref<engine::WheelCollider> m_mywheelleft;
  engine::Ref<engine::WheelCollider> m_mywheelright;
  engine::Ref<engine::RigidBody> CarRigidBody;
  float AntiRollFactor = 0;  // newtons per unit of travel difference
  FIELDS(m_mywheelleft, m_mywheelright, CarRigidBody, AntiRollFactor)

  void on_start() override;
  // Pushes the more compressed wheel's side up and the other down, in proportion to the
  // difference of their suspension travels.
  void tick() override;
};
