#pragma once
// Dear ImGui over the game window: draws the canvases' images, labels and buttons, and the
// debug overlay's panel. Button touches are routed by PointerRouter, not by ImGui, which knows only
// one mouse.
#include <glm/vec2.hpp>

union SDL_Event;

namespace engine {

class SdlWindow;
class World;

class ImguiLayer {
 public:
  explicit ImguiLayer(SdlWindow& window);
  ~ImguiLayer();
  ImguiLayer(const ImguiLayer&) = delete;
  ImguiLayer& operator=(const ImguiLayer&) = delete;

  void process_event(const SDL_Event& event);
  // Between these two, ImGui windows (the debug overlay) may be built.
  void begin_frame();
  void end_frame();

  // The widgets of the live canvases, behind any ImGui window; `screen` in window coordinates.
  void draw_widgets(World& world, glm::vec2 screen);

 private:
  SdlWindow& window_;
};

}  // namespace engine
