#include "engine/window/sdl_input.h"

#include "engine/input/input.h"

namespace engine {

std::optional<Key> key_from_sdl(SDL_Keycode key) {
  // SDL names letters by their lower-case character and digits, space, tab, return, escape and
  // backspace by their ASCII code, exactly as our codes do.
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return static_cast<Key>(key);
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN: return Key::Return;
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LCTRL: return Key::LeftControl;
    default: return std::nullopt;
  }
}

bool feed_input(const SDL_Event& event, Input& input) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) return true;
      const auto key = key_from_sdl(event.key.keysym.sym);
      if (!key) return false;
      input.key_event(*key, event.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_MOUSEMOTION:
      // SDL counts y downwards on the screen.
      input.mouse_motion(static_cast<float>(event.motion.xrel), -static_cast<float>(event.motion.yrel));
      return true;
    default: return false;
  }
}

}  // namespace engine
