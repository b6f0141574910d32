#pragma once
// The cabin controls of the driving canvas: horn, indicators, doors and the engine-sound swaps of
// the accelerator and reverse pedals. Each operation is bound to a button; none touches physics.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

using ObjectRef = engine::Ref<engine::SceneObject>;

class BusHorn : public engine::Component {
 public:
  COMPONENT(BusHorn)
  engine::Ref<engine::AudioSource> Horn;
  FIELDS(Horn)
  // Sounds from the start for as long as the button is held.
  void hornpressed();
  void hornnotpressed();
  METHODS(hornpressed, hornnotpressed)
};

// Throttle sound while the accelerator is held, idle sound otherwise.
class racescript : public engine::Component {
 public:
  COMPONENT(racescript)
  ObjectRef busraceoutsound, busoutsidesound;
  FIELDS(busraceoutsound, busoutsidesound)
  void Pressed();
  void NotPressed();
  METHODS(Pressed, NotPressed)
};

// Reversing sound while the reverse pedal is held, normal engine sound otherwise.
class busreversesound : public engine::Component {
 public:
  COMPONENT(busreversesound)
  ObjectRef busnormalsound, busreverse;
  FIELDS(busnormalsound, busreverse)
  void Pressed();
  void NotPressed();
  METHODS(Pressed, NotPressed)
};

// The indicator lamps of the three bus models. Each side's flag remembers what that side's next
// press turns off; switching one side puts the other side's lamps out but leaves its flag.
class IndicatorOnOff : public engine::Component {
 public:
  COMPONENT(IndicatorOnOff)
  ObjectRef rightindicatorVallvo, rightindicatorScania, rightindicatorBenzzz;
  ObjectRef leftindicatorVallvo, leftindicatorScania, leftindicatorBenzzz;
  bool _leftindicator = false;
  bool _rightindicator = false;
  FIELDS(rightindicatorVallvo, rightindicatorScania, rightindicatorBenzzz, leftindicatorVallvo, leftindicatorScania,
         leftindicatorBenzzz, _leftindicator, _rightindicator)

  void pressleftindicator();
  void Leftonpressed();
  void pressrightindicator();
  void Rightonpressed();
  METHODS(pressleftindicator, Leftonpressed, pressrightindicator, Rightonpressed)

 private:
  // Lamps live unless the flag says they are on; the flag flips only once all three are switched.
  static void toggle(ObjectRef& vallvo, ObjectRef& scania, ObjectRef& benzzz, bool& on);
  static void put_out(ObjectRef& vallvo, ObjectRef& scania, ObjectRef& benzzz);
};

// The door-open and door-close buttons take each other's place on screen.
class DoorScript : public engine::Component {
 public:
  COMPONENT(DoorScript)
  ObjectRef Doorpen, Doorclose;
  FIELDS(Doorpen, Doorclose)
  void ondooropen();
  void ondoorclose();
  METHODS(ondooropen, ondoorclose)
};

// Plays the door states of the animator on `player`.
class Vallvoanimations : public engine::Component {
 public:
  COMPONENT(Vallvoanimations)
  ObjectRef player;
  FIELDS(player)
  void Dooropen();
  void Doorclose();
  METHODS(Dooropen, Doorclose)

 private:
  void play(const char* state);
};
