/*
 * Passes the phase down and vehicle reports back up. The control point times a period and sets
 * play and S_time on one group, which copies them to its lights as simulate and slowdowntime; a
 * light then shows green, yellow or, without the phase, red. A light with a LastVeh enters its
 * group's Lastveh, and the phase moves on only once that list is empty.
 */
#include "traffic/traffic_lights.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/vector.h"

#include <algorithm>

REGISTER_COMPONENT(KrTrafficLghtCtrl);
REGISTER_COMPONENT(TrafficManager);
REGISTER_COMPONENT(KrTrafficControlPoint);

// ---- KrTrafficLghtCtrl

void KrTrafficLghtCtrl::on_start() { Timer = 0.0f; }

void KrTrafficLghtCtrl::fixed_tick() {
  if (simulate) {
    Timer += world().time().frame_time();
    // Yellow lasts for as long as the phase is held past slowdowntime; red stays false, so it
    // stops no vehicle.
    green = Timer < slowdowntime;
    yellow = !green;
    red = false;
  } else {
    Timer = 0.0f;
    red = true;
    yellow = false;
    green = false;
  }
  Greenlight->set_active(UseLights && green);
  YellowLight->set_active(UseLights && yellow);
  RedLight->set_active(UseLights && red);
}

void KrTrafficLghtCtrl::late_tick() {
  if (!LastVeh) return;
  // Both sides are squared: the default 50 m is compared as 2500.
  if (CalculateDistance(LastVeh->transform().position(), transform().position()) >
      DistApartLastVeh * DistApartLastVeh) {
    addtoarray = false;
    LastVeh.reset();
  }
}

float KrTrafficLghtCtrl::CalculateDistance(glm::vec3 currentposition, glm::vec3 targetposition) {
  return engine::distance_squared(currentposition, targetposition);
}

// ---- TrafficManager

void TrafficManager::on_create() { Lastveh.clear(); }

void TrafficManager::tick() {
  for (const auto& light : trafficlights) {
    light->UseLights = UseLight;
    // The flag keeps a light from being listed again on every tick while its vehicle stays.
    if (light->LastVeh && !light->addtoarray) {
      Lastveh.push_back(light);
      light->addtoarray = true;
    }
    if (play) {
      light->simulate = true;
      light->slowdowntime = S_time;
    } else {
      light->simulate = false;
    }
  }
  // A destroyed light holds no vehicle either.
  std::erase_if(Lastveh, [](const engine::Ref<KrTrafficLghtCtrl>& light) { return !light || !light->LastVeh; });
}

// ---- KrTrafficControlPoint

void KrTrafficControlPoint::on_start() {
  cooldowntimer = 0.0f;
  S_time = cooldowntime - slowdowntime;
  if (managers.empty()) return;
  TrafficManager& first = *managers.at(static_cast<std::size_t>(selectedindex));
  first.play = true;
  first.S_time = S_time;
}

void KrTrafficControlPoint::tick() {
  if (cooldowntimer < cooldowntime + 5.0f) cooldowntimer += world().time().frame_time();
  if (cooldowntimer < cooldowntime) return;
  const int groups = static_cast<int>(managers.size());
  if (groups == 0 || selectedindex > groups) {
    cooldowntimer = 0.0f;
    return;
  }
  // The group that had the phase; at the very first switch that is group 0 itself.
  TrafficManager& tested = *managers.at(static_cast<std::size_t>(selectedindex == 0 ? 0 : selectedindex - 1));
  if (!tested.Lastveh.empty()) return;
  // With three groups, selectedindex 3 tests group 2, gives the phase to group 0 and becomes 1.
  const int next = selectedindex == groups ? 0 : selectedindex;
  // Cleared before the grant, because both can be the same group, as at the first switch.
  tested.play = false;
  TrafficManager& given = *managers.at(static_cast<std::size_t>(next));
  given.play = true;
  given.S_time = S_time;
  selectedindex = next + 1;
  cooldowntimer = 0.0f;
}
