#pragma once
// Fingers and the mouse on the on-screen buttons. A pointer that goes down on a button presses
// it; when it lifts it releases that same button, even if it slid off meanwhile, so pedals, brake
// and horn never stick. Several pointers may hold buttons at once; a button held by two fingers
// is released when the last one lifts.
#include "engine/core/ref.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <map>

namespace engine {

class Button;
class World;

class PointerRouter {
 public:
  // `position` in window pixels of a window of `screen` pixels. Presses and releases go through
  // the world's UiSystem, so they take effect at the UI step of the next frame.
  void pointer_down(World& world, std::int64_t pointer, glm::vec2 position, glm::vec2 screen);
  void pointer_up(World& world, std::int64_t pointer);
  // Lifts every pointer (the window lost focus or the scene changed).
  void release_all(World& world);

  // The button a pointer holds, if any.
  Button* held_by(std::int64_t pointer) const;

 private:
  std::map<std::int64_t, Ref<Button>> held_;
};

}  // namespace engine
