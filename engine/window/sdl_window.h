#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, current on the creating thread.
#include <glm/vec2.hpp>

#include <string>

struct SDL_Window;

namespace engine {

struct WindowSettings {
  std::string title = "busgame";
  int width = 1280;
  int height = 720;
  bool vsync = true;
};

class SdlWindow {
 public:
  // Throws std::runtime_error when there is no display or no GL 3.3 context.
  explicit SdlWindow(const WindowSettings& settings);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* handle() const { return window_; }
  void* gl_context() const { return context_; }
  // In window coordinates (mouse and touch positions) and in framebuffer pixels (drawing).
  glm::ivec2 size() const;
  glm::ivec2 drawable_size() const;
  void swap();

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine
