/*
 * Opens a resizable window with an OpenGL 3.3 core context and releases both again. The
 * constructor goes in a fixed order: video system, context attributes, window, context, swap
 * interval. A destructor doesn't run when its constructor throws, so each failing step undoes the
 * earlier ones itself.
 */
#include "engine/window/sdl_window.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace engine {

SdlWindow::SdlWindow(const WindowSettings& settings) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
  // SDL reads these attributes when it creates the window and context, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                             settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    // Copied first, since the clean-up call may overwrite SDL's error text.
    const std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open a window: " + error);
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    const std::string error = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot create an OpenGL 3.3 context: " + error);
  }
  // Applies to the context just made current; a refusal is only logged and the window stays open.
  if (settings.vsync && SDL_GL_SetSwapInterval(1) != 0) log_info("window: no vertical sync ({})", SDL_GetError());
}

SdlWindow::~SdlWindow() {
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  // The window is the game's only use of SDL.
  SDL_Quit();
}

glm::ivec2 SdlWindow::size() const {
  glm::ivec2 s;
  SDL_GetWindowSize(window_, &s.x, &s.y);
  return s;
}

glm::ivec2 SdlWindow::drawable_size() const {
  glm::ivec2 s;
  SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
  return s;
}

void SdlWindow::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
