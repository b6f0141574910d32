/*
 * Contact callbacks compare the other object's tag and switch the result and Driving objects.
 * Failure and the crash sound act within the callback, while success goes through a routine that
 * waits first.
 */
#include "game/missions.h"

#include "engine/core/registry.h"

REGISTER_COMPONENT(Ontrigerstayy);
REGISTER_COMPONENT(twosceneload);
REGISTER_COMPONENT(soundwithtagcrash);
REGISTER_COMPONENT(BlinkingObjects);

void Ontrigerstayy::on_trigger_stay(engine::Collider& other) {
  // The tag is read when the instance starts; the routine keeps only that.
  start_routine(success(other.object().tag()), "success");
}

// The tag is taken by value because the routine outlives the call that started it. Any other tag
// ends the routine before the wait.
engine::Routine Ontrigerstayy::success(std::string zone_tag) {
  if (zone_tag != "Missionsuccess") co_return;
  co_await engine::wait_seconds(3.0);
  missioncomplete->set_active(true);
  Driving->set_active(false);
}

void twosceneload::on_collision_enter(const engine::Collision& collision) {
  if (!collision.collider->object().compare_tag("AIVehicle")) return;
  gamefail->set_active(true);
  Driving->set_active(false);
}

void soundwithtagcrash::on_start() {
  // Replaces whatever the field held with the audio source on this same object.
  buscrash = engine::Ref<engine::AudioSource>(get_component<engine::AudioSource>());
}

void soundwithtagcrash::on_collision_enter(const engine::Collision& collision) {
  if (collision.collider->object().compare_tag("Finish")) buscrash->play();
}

// Starts at once and flips every 0.3 seconds, so a full on and off cycle lasts 0.6 seconds.
void BlinkingObjects::on_start() { invoke_repeating("blink", 0.0f, 0.3f); }

void BlinkingObjects::blink() { blinking->set_active(!blinking->active_self()); }
