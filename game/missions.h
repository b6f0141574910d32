#pragma once
// The two outcomes of a level, decided by contacts of the bus: success three seconds after it first
// overlaps the "Missionsuccess" zone, failure at once when it hits an "AIVehicle". Plus the crash
// sound for "Finish" obstacles and a blinking marker.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "engine/physics/contacts.h"

class Ontrigerstayy : public engine::Component {
 public:
  COMPONENT(Ontrigerstayy)
  engine::Ref<engine::SceneObject> missioncomplete;
  engine::Ref<engine::SceneObject> Driving;
  FIELDS(missioncomplete, Driving)

  // One success routine per physics step of every overlap; the first to finish decides.
  void on_trigger_stay(engine::Collider& other) override;

 private:
  engine::Routine success(std::string zone_tag);
};

class twosceneload : public engine::Component {
 public:
  COMPONENT(twosceneload)
  engine::Ref<engine::SceneObject> gamefail;
  engine::Ref<engine::SceneObject> Driving;
  FIELDS(gamefail, Driving)
  void on_collision_enter(const engine::Collision& collision) override;
};

class soundwithtagcrash : public engine::Component {
 public:
  COMPONENT(soundwithtagcrash)
  engine::Ref<engine::AudioSource> buscrash;
  FIELDS(buscrash)
  void on_start() override;
  void on_collision_enter(const engine::Collision& collision) override;
};

class BlinkingObjects : public engine::Component {
 public:
  COMPONENT(BlinkingObjects)
  engine::Ref<engine::SceneObject> blinking;
  FIELDS(blinking)
  void on_start() override;
  void blink();
  METHODS(blink)
};
