#pragma once
// The traffic car: drives one computer-controlled car along the waypoint nodes on wheel colliders.
// Each frame it advances its target node, drives and brakes, steers, picks its target speed
// (cruise, bend, follow, stop) and keeps its wheel models on the wheels; its sensor trigger tells
// it about traffic lights and about what is ahead, which it follows, brakes for, backs off from
// or overtakes. The parallel steering pass writes its distances, speed and path steering angle.
//
// The work is split by topic: vehicle_ai_driving.cpp (the frame update), vehicle_ai_sensing.cpp
// (triggers, the incoming-object scan, release and reverse), vehicle_ai_overtaking.cpp (the
// steering target and the overtaking manoeuvre).
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "traffic/traffic_lights.h"
#include "traffic/waypoints.h"

#include <glm/vec3.hpp>

#include <vector>

class KrVehicleAI : public engine::Component {
 public:
  COMPONENT(KrVehicleAI)

  enum class TargetUpdateMethod { ByLateUpdate, ByUpdateOnly };

  using WheelRef = engine::Ref<engine::WheelCollider>;
  using ObjectRef = engine::Ref<engine::SceneObject>;

  TargetUpdateMethod GetTargetUpdateMethod = TargetUpdateMethod::ByLateUpdate;
  engine::Ref<KrNodeManager> TargetNode;
  float sliplimit = 0.911f;
  float TractionMultiplier = 10;
  float TractionFactor = 0.5f;
  std::vector<WheelRef> frontwheel;
  std::vector<WheelRef> rearwheel;
  std::vector<ObjectRef> frontwheelmeshes;
  std::vector<ObjectRef> rearwheelmeshes;
  float EngineTorque = 0;
  float BrakeDrag = 10;
  glm::vec3 m_ridigbodycenterofmass{0, 0.5f, 0};
  float turnspeed = 100;
  bool IgnoreOverTake = true;
  bool UseSmartAvoidMethod = true;
  float ShiftSteerSpeed = 10;
  float LowShiftSpeed = 50;
  float HighShiftSpeed = 5;
  float overtakedistance = 15;
  float SteerBalanceFactor = 0.5f;
  float ReverseOnCloseImpact = 7;
  float SharpAngleSpeed = 11;
  float topspeed = 50;
  float SharpBendSpeed = 30;
  float SpawnDistance = 400;
  float ReverseTime = 0.4f;
  bool UseReverse = false;
  ObjectRef player;
  float DangerZone = 50;
  float sidesensor = 10;
  float fowardsensor = 5.5f;
  float StartManueverDot = 3;
  float StopManueverDot = 5;
  float RealseBrakeDistance = 15;
  float DistanceApart = 10;
  engine::Ref<engine::RigidBody> CarRb;
  float currentspeed = 0;
  float Brakemul = 0;
  float backuptopspeed = topspeed;
  bool returnmotor = false;
  float RoadWidth = 4;
  bool Stop = false;
  bool DisableSmartAI = false;
  bool callsensor = false;
  engine::Ref<KrTrafficLghtCtrl> trafficlightctrl;
  ObjectRef TriggerObject;
  ObjectRef prevouisOvertakedObject;
  float TriggerDistance = 0;
  float backupdistapart = DistanceApart;
  bool AngleBraking = false;
  bool CopySpeed = false;
  bool Trafficlightbraking = false;
  bool returntriggerstay = false;
  bool triggerobjectbraking = false;
  bool optimizerandom = true;
  bool Reverse = false;
  bool Hasreversed = false;
  bool dontalterspeed = false;
  float checkfirstdist = 0;
  glm::vec3 relativevec{0.0f};
  float newsteer = 0;
  float fwddot = 0;
  float side = 0;
  float playerdist = 0;
  float steersign = 0;
  float steerang = 0;
  float Triggerfwddot = 0;
  float sidedot = 0;
  bool EnableAvoid = true;
  bool alignwithroad = false;
  bool manuever = false;
  glm::vec3 Tar{0.0f};
  std::vector<engine::Ref<engine::Collider>> _collider;
  float Speedmodifier = 100;
  float backdrag = 0;
  float triggerside = 0;
  float OldRot = 0;
  float forwardSlip = 0;
  float tempforce = EngineTorque;

  FIELDS(GetTargetUpdateMethod, TargetNode, sliplimit, TractionMultiplier, TractionFactor, frontwheel, rearwheel,
         frontwheelmeshes, rearwheelmeshes, EngineTorque, BrakeDrag, m_ridigbodycenterofmass, turnspeed,
         IgnoreOverTake, UseSmartAvoidMethod, ShiftSteerSpeed, LowShiftSpeed, HighShiftSpeed, overtakedistance,
         SteerBalanceFactor, ReverseOnCloseImpact, SharpAngleSpeed, topspeed, SharpBendSpeed, SpawnDistance,
         ReverseTime, UseReverse, player, DangerZone, sidesensor, fowardsensor, StartManueverDot, StopManueverDot,
         RealseBrakeDistance, DistanceApart, CarRb, currentspeed, Brakemul, backuptopspeed, returnmotor, RoadWidth,
         Stop, DisableSmartAI, callsensor, trafficlightctrl, TriggerObject, prevouisOvertakedObject,
         TriggerDistance, backupdistapart, AngleBraking, CopySpeed, Trafficlightbraking, returntriggerstay,
         triggerobjectbraking, optimizerandom, Reverse, Hasreversed, dontalterspeed, checkfirstdist, relativevec,
         newsteer, fwddot, side, playerdist, steersign, steerang, Triggerfwddot, sidedot, EnableAvoid,
         alignwithroad, manuever, Tar, _collider, Speedmodifier, backdrag, triggerside, OldRot, forwardSlip,
         tempforce)

  // Repeating call that lets go of a followed object without a body once it is 4 m away.
  void InvokeRemovePlayer();
  // Ends a reverse after `duration` seconds and brakes; started by name by the reverse routine.
  engine::Routine StopReverse(float duration);
  METHODS(InvokeRemovePlayer, StopReverse)

  void on_create() override;
  void on_start() override;
  void tick() override;
  void late_tick() override;
  void on_trigger_enter(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;

  // The steps of one frame, in order; public so that each can be exercised on its own.
  void node_check();
  void vehicle_update();
  void motor();
  void steering_balance();
  void steering();
  void behaviour();
  void wheel_alignment();
  void regulation();
  // Chooses where the car steers (Tar, steerang): the path, or the overtaking manoeuvre.
  void steering_target();
  // Lists the bodies approaching ahead within DangerZone; a non-empty list keeps an overtake from starting.
  void incoming_object_scan();

 private:
  // Waits, then backs off for `duration` seconds unless a reverse already happened.
  engine::Routine ReverseRoutine(float wait, float duration);

  // Offsets of a point ahead of / to the right of the car, in metres.
  float forward_offset(glm::vec3 point) const;
  float lateral_offset(glm::vec3 point) const;
  // Stops following or braking for TriggerObject and ends any manoeuvre around it.
  void forget_trigger_object();
  void go_back_to_pool();
};

ENUM_NAMES(KrVehicleAI::TargetUpdateMethod, "ByLateUpdate", "ByUpdateOnly");
