#pragma once
// The bus's cameras: three set-ups (main chase, driver, orbit) that the camera button cycles
// through, and the small follow components that each move the object they sit on. A dormant
// set-up's components do nothing; it starts again from the pose it was left in.
#include "engine/core/component.h"
#include "engine/core/transform.h"

#include <glm/vec3.hpp>

using ObjectRef = engine::Ref<engine::SceneObject>;
using TransformRef = engine::Ref<engine::Transform>;

// Damped chase behind `car`: the yaw to aim at is taken at the physics rate (turned round while
// the bus backs up faster than the threshold), the camera follows it every late tick. The field of
// view of the main camera widens with the bus's speed.
class ChaseCamera : public engine::Component {
 public:
  TransformRef car;
  float distance = 0;
  float height = 0;
  float rotationDamping = 0;
  float heightDamping = 0;
  float zoomRation = 0;
  float defaultFOV = 0;
  float rotation_vector = 0;

  void fixed_tick() override;
  void late_tick() override;

 protected:
  explicit ChaseCamera(float reverse_threshold) : reverse_threshold_(reverse_threshold) {}

 private:
  float reverse_threshold_;  // m/s of backward speed
};

#define CHASE_CAMERA_FIELDS \
  car, distance, height, rotationDamping, heightDamping, zoomRation, defaultFOV, rotation_vector

class camgowithbus : public ChaseCamera {
 public:
  COMPONENT(camgowithbus)
  FIELDS(CHASE_CAMERA_FIELDS)
  camgowithbus() : ChaseCamera(0.01f) {}
};

class firstpersoncamgowithbus : public ChaseCamera {
 public:
  COMPONENT(firstpersoncamgowithbus)
  FIELDS(CHASE_CAMERA_FIELDS)
  firstpersoncamgowithbus() : ChaseCamera(0.5f) {}
};

// Rigid chase: `distance` behind the target along its heading, at its height, looking at it.
class firstpersoncamtwo : public engine::Component {
 public:
  COMPONENT(firstpersoncamtwo)
  TransformRef target;
  float distance = 0;
  FIELDS(target, distance)
  void late_tick() override;
};

// Puts the pivot on the target and looks at the target, every physics step, without smoothing.
class busdrivercam : public engine::Component {
 public:
  COMPONENT(busdrivercam)
  TransformRef cameraOrbit;
  TransformRef target;
  FIELDS(cameraOrbit, target)
  void fixed_tick() override;
};

// Trails the target's position by exactly one physics step; never rotates.
class camfallowposition : public engine::Component {
 public:
  COMPONENT(camfallowposition)
  glm::vec3 tempos{0.0f};
  ObjectRef target;
  FIELDS(tempos, target)
  void on_start() override;
  void fixed_tick() override;
};

// Turns its object about its own up axis while the rotation button is held.
class OrbitTurn : public engine::Component {
 public:
  float speed = 0;  // degrees per second
  bool _rotate = false;

  void tick() override;

 protected:
  explicit OrbitTurn(float direction) : direction_(direction) {}

 private:
  float direction_;  // sign of the turn about +Y
};

class orbitcam : public OrbitTurn {
 public:
  COMPONENT(orbitcam)
  FIELDS(speed, _rotate)
  orbitcam() : OrbitTurn(-1.0f) {}
  void Pressed() { _rotate = true; }
  void NotPressed() { _rotate = false; }
  METHODS(Pressed, NotPressed)
};

class orbitcamleft : public OrbitTurn {
 public:
  COMPONENT(orbitcamleft)
  FIELDS(speed, _rotate)
  orbitcamleft() : OrbitTurn(1.0f) {}
  void Pressed() { _rotate = true; }
  void NotPressed() { _rotate = false; }
  METHODS(Pressed, NotPressed)
};

// The camera button: each switch leaves its own set-up for the next one, main → driver → orbit →
// main, with the camera button of the new set-up and, in the orbit set-up only, the rotation buttons.
class CameraSwitch : public engine::Component {
 public:
  ObjectRef MainCamera, drivercam, orbitcam;
  ObjectRef maincambutton, drivecambutton, orbitcambutton;
  ObjectRef rotbutton1, rotbutton2;

 protected:
  // The objects in field order; each set-up brings its own button.
  void show(bool main, bool driver, bool orbit);
};

#define CAMERA_SWITCH_FIELDS \
  MainCamera, drivercam, orbitcam, maincambutton, drivecambutton, orbitcambutton, rotbutton1, rotbutton2

class camonoffmain : public CameraSwitch {
 public:
  COMPONENT(camonoffmain)
  FIELDS(CAMERA_SWITCH_FIELDS)
  void Pressed() { show(false, true, false); }
  METHODS(Pressed)
};

class camonoffdrive : public CameraSwitch {
 public:
  COMPONENT(camonoffdrive)
  FIELDS(CAMERA_SWITCH_FIELDS)
  void Pressed() { show(false, false, true); }
  METHODS(Pressed)
};

class camonofforbit : public CameraSwitch {
 public:
  COMPONENT(camonofforbit)
  FIELDS(CAMERA_SWITCH_FIELDS)
  void Pressed() { show(true, false, false); }
  METHODS(Pressed)
};
