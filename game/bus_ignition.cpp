/*
 * Each handler writes fixed on and off states to its objects and reads none back, so a repeated
 * press leaves the same result. Starting is spread over two handlers: Pressed selects the forward
 * set and turns the sound on, NotPressed then swaps the dummy controls and the key images.
 * Stopping does all of that in one handler and clears both gears.
 */
#include "game/bus_ignition.h"

#include "engine/core/registry.h"

REGISTER_COMPONENT(buson);
REGISTER_COMPONENT(busoff);
REGISTER_COMPONENT(cambuttonchangeforward);
REGISTER_COMPONENT(cambuttonchange);

void buson::Pressed() {
  forward->set_active(true);
  backword->set_active(false);
  frontgare->set_active(true);
  backgare->set_active(false);
  busnormalsound->set_active(true);
}

void buson::NotPressed() {
  dumyrace->set_active(false);
  dumygarebox->set_active(false);
  keyon->set_active(true);
  keyoff->set_active(false);
}

void busoff::Pressed() {
  forward->set_active(false);
  backword->set_active(false);
  frontgare->set_active(false);
  backgare->set_active(false);
  dumyrace->set_active(true);
  dumygarebox->set_active(true);
  keyon->set_active(false);
  keyoff->set_active(true);
  busnotmalsound->set_active(false);
}

void cambuttonchangeforward::Pressed() {
  forward->set_active(true);
  backword->set_active(false);
}

void cambuttonchangeforward::notpressed() {
  Drivefenablebutton->set_active(true);
  Driverenablebutton->set_active(false);
  switch_model_by_model(false);
}

void cambuttonchange::Pressed() {
  forward->set_active(false);
  backword->set_active(true);
}

void cambuttonchange::notpressed() {
  Drivefenablebutton->set_active(false);
  Driverenablebutton->set_active(true);
  // True lights the glowing lamps and hides the unlit ones; the forward gear passes false for the
  // opposite.
  switch_all_glow_then_unlit(true);
}
