#pragma once
// The ignition key and gear buttons. They touch no wheel: they switch the objects of each gear,
// the key and gear images, the dummy controls shown while the engine is off, the engine sound and,
// for the gears, the lamps.
#include "engine/core/component.h"
#include "game/bus_lamps.h"

using ObjectRef = engine::Ref<engine::SceneObject>;

class buson : public engine::Component {
 public:
  COMPONENT(buson)
  ObjectRef forward, backword, frontgare, backgare, dumyrace, dumygarebox, keyon, keyoff, busnormalsound;
  FIELDS(forward, backword, frontgare, backgare, dumyrace, dumygarebox, keyon, keyoff, busnormalsound)
  void Pressed();
  void NotPressed();
  METHODS(Pressed, NotPressed)
};

class busoff : public engine::Component {
 public:
  COMPONENT(busoff)
  ObjectRef forward, backword, frontgare, backgare, dumyrace, dumygarebox, keyon, keyoff, busnotmalsound;
  FIELDS(forward, backword, frontgare, backgare, dumyrace, dumygarebox, keyon, keyoff, busnotmalsound)
  void Pressed();
  METHODS(Pressed)
};

// Gear D.
class cambuttonchangeforward : public engine::Component, public BusLamps {
 public:
  COMPONENT(cambuttonchangeforward)
  ObjectRef forward, backword, Drivefenablebutton, Driverenablebutton;
  FIELDS(forward, backword, Drivefenablebutton, Driverenablebutton, BUS_LAMP_FIELDS)
  void Pressed();
  void notpressed();
  METHODS(Pressed, notpressed)
};

// Gear R.
class cambuttonchange : public engine::Component, public BusLamps {
 public:
  COMPONENT(cambuttonchange)
  ObjectRef forward, backword, Drivefenablebutton, Driverenablebutton;
  FIELDS(forward, backword, Drivefenablebutton, Driverenablebutton, BUS_LAMP_FIELDS)
  void Pressed();
  void notpressed();
  METHODS(Pressed, notpressed)
};
