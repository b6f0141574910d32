/*
 * Button handlers for the cabin, nearly all of which swap objects by writing opposite active
 * states. The sound and door handlers write fixed states, so repeating one changes nothing. The
 * indicators are the exception, because a press there depends on a flag kept per side.
 * Vallvoanimations works through an animator instead of switching objects.
 */
#include "game/cabin_controls.h"

#include "engine/animation/animator.h"
#include "engine/core/registry.h"

REGISTER_COMPONENT(BusHorn);
REGISTER_COMPONENT(racescript);
REGISTER_COMPONENT(busreversesound);
REGISTER_COMPONENT(IndicatorOnOff);
REGISTER_COMPONENT(DoorScript);
REGISTER_COMPONENT(Vallvoanimations);

void BusHorn::hornpressed() { Horn->play(); }

void BusHorn::hornnotpressed() { Horn->stop(); }

void racescript::Pressed() {
  busraceoutsound->set_active(true);
  busoutsidesound->set_active(false);
}

void racescript::NotPressed() {
  busraceoutsound->set_active(false);
  busoutsidesound->set_active(true);
}

void busreversesound::Pressed() {
  busreverse->set_active(true);
  busnormalsound->set_active(false);
}

void busreversesound::NotPressed() {
  busreverse->set_active(false);
  busnormalsound->set_active(true);
}

// The flag comes in by reference, so the caller's field changes. With on false, all three lamps
// get true and on ends true; the next press gives them false. Flipping before the switching would
// reverse both cases.
void IndicatorOnOff::toggle(ObjectRef& vallvo, ObjectRef& scania, ObjectRef& benzzz, bool& on) {
  vallvo->set_active(!on);
  scania->set_active(!on);
  benzzz->set_active(!on);
  on = !on;
}

void IndicatorOnOff::put_out(ObjectRef& vallvo, ObjectRef& scania, ObjectRef& benzzz) {
  vallvo->set_active(false);
  scania->set_active(false);
  benzzz->set_active(false);
}

void IndicatorOnOff::pressleftindicator() {
  toggle(leftindicatorVallvo, leftindicatorScania, leftindicatorBenzzz, _leftindicator);
}

// Works on the opposite side: the left button's handler puts out the right lamps, and
// Rightonpressed mirrors it.
void IndicatorOnOff::Leftonpressed() { put_out(rightindicatorVallvo, rightindicatorScania, rightindicatorBenzzz); }

void IndicatorOnOff::pressrightindicator() {
  toggle(rightindicatorVallvo, rightindicatorScania, rightindicatorBenzzz, _rightindicator);
}

void IndicatorOnOff::Rightonpressed() { put_out(leftindicatorVallvo, leftindicatorScania, leftindicatorBenzzz); }

void DoorScript::ondooropen() {
  Doorpen->set_active(false);
  Doorclose->set_active(true);
}

void DoorScript::ondoorclose() {
  Doorpen->set_active(true);
  Doorclose->set_active(false);
}

void Vallvoanimations::Dooropen() { play("Dooropen"); }

void Vallvoanimations::Doorclose() { play("Doorclose"); }

// The animator is looked up on every call, so a changed player takes effect at the next door
// press. The text passed must match a state name in that animator.
void Vallvoanimations::play(const char* state) {
  engine::Ref<engine::Animator> animator(player->get_component<engine::Animator>());
  animator->play(state);
}
