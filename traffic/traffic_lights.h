#pragma once
// Traffic lights. A KrTrafficLghtCtrl is one light with its zone and three lamps; a TrafficManager
// is a group of lights showing the same phase; a KrTrafficControlPoint hands the phase from group
// to group, moving on only when the group that had it is clear of reported vehicles. Vehicles in a
// light's zone stop while its `red` is set and report themselves through `LastVeh`.
#include "engine/core/component.h"

#include <glm/vec3.hpp>

class KrTrafficLghtCtrl : public engine::Component {
 public:
  COMPONENT(KrTrafficLghtCtrl)
  engine::Ref<engine::SceneObject> RedLight;
  engine::Ref<engine::SceneObject> Greenlight;
  engine::Ref<engine::SceneObject> YellowLight;
  bool simulate = false;        // the group has the phase
  float slowdowntime = 0.0f;    // seconds of green at the start of the phase
  engine::Ref<engine::SceneObject> LastVeh;  // the last vehicle reported in the zone
  float DistApartLastVeh = 50.0f;            // metres beyond which LastVeh is forgotten
  bool red = false;             // what vehicles stop for
  bool yellow = false;
  bool green = false;
  float Timer = 0.0f;           // seconds since the phase began
  bool addtoarray = false;      // listed in the group's Lastveh
  bool UseLights = false;       // lamps driven; all off when clear
  FIELDS(RedLight, Greenlight, YellowLight, simulate, slowdowntime, LastVeh, DistApartLastVeh, red, yellow, green,
         Timer, addtoarray, UseLights)

  void on_start() override;
  // Colour state and lamps.
  void fixed_tick() override;
  // Forgets a reported vehicle once it is far enough away.
  void late_tick() override;

  // Squared distance (no square root).
  static float CalculateDistance(glm::vec3 currentposition, glm::vec3 targetposition);
};

class TrafficManager : public engine::Component {
 public:
  COMPONENT(TrafficManager)
  engine::List<engine::Ref<KrTrafficLghtCtrl>> trafficlights;
  bool Stop = false;
  bool play = false;     // the group has the phase
  float S_time = 0.0f;   // green seconds handed to the lights
  engine::List<engine::Ref<KrTrafficLghtCtrl>> Lastveh;  // the lights that hold a reported vehicle
  bool UseLight = true;
  FIELDS(trafficlights, Stop, play, S_time, Lastveh, UseLight)

  void on_create() override;
  void tick() override;
};

class KrTrafficControlPoint : public engine::Component {
 public:
  COMPONENT(KrTrafficControlPoint)
  engine::List<engine::Ref<TrafficManager>> managers;  // the groups in cycle order
  bool FullStop = false;
  float slowdowntime = 2.0f;    // yellow share of a period
  float cooldowntime = 30.0f;   // period length
  float cooldowntimer = 0.0f;   // time in the current period
  int selectedindex = 0;        // cycle position
  float S_time = 0.0f;          // cooldowntime - slowdowntime
  FIELDS(managers, FullStop, slowdowntime, cooldowntime, cooldowntimer, selectedindex, S_time)

  void on_start() override;
  void tick() override;
};
