#pragma once
// The motorcycle. Ridden (PlayerCotrol), its own physics model drives it: two suspension wheels
// carry the body, the rear one pushes it forward, the front one turns it, and every physics step
// the controller shapes the body's velocity and spin (grip, drift, lean, self-righting, speed and
// turn-rate caps). A dropped bike (LooseControl) gets no drive and falls to its side. In traffic
// (AI) it rides on two wheel colliders from waypoint node to waypoint node at a set speed, brakes
// for what its sensor trigger finds ahead, holds at red lights and switches itself off at the end
// of the road or far from the player, for the spawner to reuse.
//
// The work is split by mode: motorcycle_riding.cpp and motorcycle_traffic.cpp.
#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "motorcycles/surface_detector.h"
#include "motorcycles/suspension.h"
#include "traffic/traffic_lights.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

class KrCrossPlatformInputManager;

class UL_MotorCycleController : public engine::Component {
 public:
  COMPONENT(UL_MotorCycleController)
  enum class ControllerType { AI, PlayerCotrol };

  using TransformRef = engine::Ref<engine::Transform>;

  ControllerType GetControllerType = ControllerType::PlayerCotrol;
  engine::Ref<Ul_Suspension> FrontWheel;
  bool LooseControl = false;  // dropped: lying on its side, no drive
  engine::Ref<Ul_Suspension> RearWheel;
  TransformRef FrontWheelMesh;
  TransformRef RearWheelMesh;
  float OverRallTorque = 5000;  // forward drive force per unit of throttle, N
  float Braketorque = 5000;     // brake force per wheel per unit of brake, N
  float ReverseTorque = 500;    // drive force per unit of throttle while backing up, N
  float RollTorque = 10000;     // steering torque per unit of steering, N·m
  float SideLerpTorque = 5000;  // lean torque per unit of steering, N·m
  engine::Ref<engine::RigidBody> MotorRb;
  float Balancingforce = 7000;        // self-righting torque, N·m
  float CurrentFrictionForce = 0.1f;  // share of the yaw rate kept per step when not steering
  float KillDriftSpeed = 40;          // speed units
  float DriftSpeed = 35;              // speed units
  engine::Ref<Ul_SurfaceDetector> surfaceDetector;
  TransformRef BikeHead;
  float NeckAngle = 25;  // handlebar angle at full steering, degrees
  bool IsDrifting = false;
  float TopSpeed = 110;  // speed units
  glm::vec3 pre_pos{0.0f};
  glm::vec3 fwd{0.0f};
  float SideGrip = 0;  // share of the sideways velocity kept per step
  float CurrentSpeed = 0;
  float CurrentRotateSpeed = 0;
  float Accel = 0;  // throttle, negative backwards
  float eulerx = 0;
  float eulery = 0;
  float eulerz = 0;         // lean, −180..180 degrees, positive to the left
  float Lerp = 0;           // steering, positive to the right
  float pre_accel_mul = 0;  // direction of travel: +1 forward, −1 backward
  float shoebrake = 0;
  float waituntilrotstop = 0;  // seconds nearly still without turning
  float RotationDifference = 0;
  glm::quat oldrot{0, 0, 0, 0};  // all zero: the first drift test measures 180 degrees
  bool SeizeRot = false;
  float backbodydrag = 0;
  float backZ = 0;  // −1 while backing up under back throttle

  // Traffic mode.
  float fowardsensor = 2;  // the sensed box starts this far ahead, m
  float sidesensor = 2;    // and reaches this far to each side, m
  engine::Ref<engine::WheelCollider> FrontWheelCol;
  engine::Ref<engine::WheelCollider> RearWheelCol;
  TransformRef TargetNode;    // a node object carrying KrNodeManager
  float NavigateSpeed = 500;  // cruising velocity per second of step time
  float LookAtSpeed = 10;     // turn rate towards the node, rad/s
  float DistanceApart = 5;    // distance to the node at which the next one is taken, m
  float topspeed = 50;        // speed units
  TransformRef TriggerObject;
  bool TriggerBraking = false;
  engine::Ref<KrTrafficLghtCtrl> trafficlightctrl;
  float currentspeed = 0;
  float TotalDownWardForce = 0;  // spin angle of both visible wheels, degrees
  bool optimizerandom = false;
  float distanceapartplayer = 0;  // metres from the player beyond which the bike switches off

  TransformRef player;

  FIELDS(GetControllerType, FrontWheel, LooseControl, RearWheel, FrontWheelMesh, RearWheelMesh, OverRallTorque,
         Braketorque, ReverseTorque, RollTorque, SideLerpTorque, MotorRb, Balancingforce, CurrentFrictionForce,
         KillDriftSpeed, DriftSpeed, surfaceDetector, BikeHead, NeckAngle, IsDrifting, TopSpeed, pre_pos, fwd,
         SideGrip, CurrentSpeed, CurrentRotateSpeed, Accel, eulerx, eulery, eulerz, Lerp, pre_accel_mul, shoebrake,
         waituntilrotstop, RotationDifference, oldrot, SeizeRot, backbodydrag, backZ, fowardsensor, sidesensor,
         FrontWheelCol, RearWheelCol, TargetNode, NavigateSpeed, LookAtSpeed, DistanceApart, topspeed,
         TriggerObject, TriggerBraking, trafficlightctrl, currentspeed, TotalDownWardForce, optimizerandom,
         distanceapartplayer, player)

  void on_start() override;
  void tick() override;
  void late_tick() override;
  void fixed_tick() override;
  void on_trigger_enter(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;

  // Rider input, read smoothed through the scene's input manager.
  void MotorCycleControl(const engine::Ref<KrCrossPlatformInputManager>& crossPlatformInputManager);
  // An angle in degrees limited to from..to around 0 (from < 0 < to), answered in 0..360.
  static float ClampingAngleAt(float angle, float from, float to);
  // The remainder of an angle in degrees by 360 (sign kept), less 360 above 180: Euler angles
  // come out in −180..180.
  static float wrapangle(float angle);

  // The steps of the ridden physics step, in order; public so that each can be exercised alone.
  void surface_step();
  void drive();
  void steering();
  void drift_step(float brake);
  void brake();
  void body_step();
  // In place of those while dropped.
  void release_wheels();
  void dropped_bike_torque();
  // Then in either case.
  void lean_clamp();
  void standstill_step();

  // The steps of the traffic physics step and its late tick, in order.
  void traffic_step();
  void wheel_visuals();
  void speed_cap();
  void target_update();

 private:
  void travel_direction();
  void ridden_step();
  void refresh_euler();
  // A turning force at the rear wheel, a sideways slip and a forward push (surfaces and drifts).
  void add_slide_forces(float rotational, float side, float forward);
  void grip_step();
  void speed_step();
  bool both_wheels_grounded() const;

  void cruise();
  void sensor_test(engine::Collider& other);
};

ENUM_NAMES(UL_MotorCycleController::ControllerType, "AI", "PlayerCotrol");
