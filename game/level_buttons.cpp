/*
 * Expands the level list into each class's Levelload, which requests that class's own scene
 * constant, and its registration.
 */
#include "game/level_buttons.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

#define DEFINE_LEVEL_BUTTON(Level, build_index)                 \
  void Level::Levelload() { world().request_load(scene); }     \
  REGISTER_COMPONENT(Level);

LEVEL_BUTTONS(DEFINE_LEVEL_BUTTON)
