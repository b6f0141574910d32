#pragma once
// The player's bus: drive on the middle axle, steering on the front and back axles, the brake
// pedal, the centre of mass and the visible wheels.
#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/bus_lamps.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

using WheelRef = engine::Ref<engine::WheelCollider>;

// Motor torque of the driven wheels = "Vertical" × busspeed, every tick.
class Busengine : public engine::Component {
 public:
  COMPONENT(Busengine)
  float busspeed = 0;
  WheelRef MR, ML;
  FIELDS(busspeed, MR, ML)
  void tick() override;
};

// Steering angles = "Horizontal" × factor, every tick; a back factor of opposite sign counter-steers.
class Drive : public engine::Component {
 public:
  COMPONENT(Drive)
  float steerforce = 0;
  float backsteerforce = 0;
  WheelRef FR, FL, BR, BL;
  FIELDS(steerforce, backsteerforce, FR, FL, BR, BL)
  void tick() override;
};

// The brake pedal: all six wheels brake, the brake sound plays and the lamps glow while held.
class Brakecode : public engine::Component, public BusLamps {
 public:
  COMPONENT(Brakecode)
  WheelRef fr, fl, mr, ml, br, bl;
  engine::Ref<engine::SceneObject> brekesound;
  float brack = 0;
  FIELDS(fr, fl, mr, ml, br, bl, brekesound, BUS_LAMP_FIELDS, brack)

  void Pressed();
  void NotPressed();
  METHODS(Pressed, NotPressed)

 private:
  void apply(float torque, bool glow);
};

// Moves the body's centre of mass to `com` once, before the first frame.
class Centerofmass : public engine::Component {
 public:
  COMPONENT(Centerofmass)
  glm::vec3 com{0.0f};
  engine::Ref<engine::RigidBody> rb;
  FIELDS(com, rb)
  void on_start() override;
};

// A visible wheel that copies the pose of its wheel collider every tick.
class Wheelcollider : public engine::Component {
 public:
  COMPONENT(Wheelcollider)
  WheelRef targetwheel;
  glm::vec3 wheelPosition{0.0f};
  glm::quat wheelRotation{1.0f, 0.0f, 0.0f, 0.0f};
  FIELDS(targetwheel, wheelPosition, wheelRotation)
  void tick() override;
};
