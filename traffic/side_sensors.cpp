/*
 * Turns trigger contacts into the flag avoid, which keeps its last value between one contact and
 * the next.
 */
#include "traffic/side_sensors.h"

#include "engine/core/registry.h"
#include "engine/physics/collider.h"

REGISTER_COMPONENT(KrSideSensors);

void KrSideSensors::on_trigger_enter(engine::Collider& other) {
  if (other.object().compare_tag("Obstacles")) avoid = true;
}

void KrSideSensors::on_trigger_exit(engine::Collider& /*other*/) { avoid = false; }
