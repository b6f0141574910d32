#pragma once
// SDL keyboard and mouse events into the engine's Input.
#include "engine/input/keys.h"

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <optional>

namespace engine {

class Input;

// Our code for an SDL key; empty for keys the game has no code for.
std::optional<Key> key_from_sdl(SDL_Keycode key);

// Feeds key presses and releases (auto-repeat ignored) and mouse motion (dy positive upwards).
// Other events are left alone; returns whether the event was used.
bool feed_input(const SDL_Event& event, Input& input);

}  // namespace engine
