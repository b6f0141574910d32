#include "app/window_runner.h"

#include "engine/core/dispatch.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/debug_draw.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/screenshot.h"
#include "engine/render/render_system.h"
#include "engine/scene/build_settings.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_file.h"
#include "engine/window/debug_overlay.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/openal/openal_mixer.h"
#include "engine/window/sdl_input.h"
#include "engine/window/ui_pointer.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <limits>

namespace app {
namespace {

// Touch fingers are numbered by SDL from zero; the mouse gets an id no finger has.
constexpr std::int64_t mouse_pointer = std::numeric_limits<std::int64_t>::min();

// Mouse buttons and fingers on the on-screen buttons; F3 switches the debug overlay.
void handle_event(const SDL_Event& e, engine::World& world, engine::PointerRouter& pointers, glm::vec2 screen,
                  bool& overlay) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat) overlay = !overlay;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as mouse events; those are handled as fingers below.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        pointers.pointer_down(world, mouse_pointer, {e.button.x, e.button.y}, screen);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) pointers.pointer_up(world, mouse_pointer);
      break;
    case SDL_FINGERDOWN:
      pointers.pointer_down(world, e.tfinger.fingerId, glm::vec2(e.tfinger.x, e.tfinger.y) * screen, screen);
      break;
    case SDL_FINGERUP: pointers.pointer_up(world, e.tfinger.fingerId); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pointers.release_all(world);
      break;
    default: break;
  }
  engine::feed_input(e, world.input());
}

void collect_debug_lines(engine::World& world, engine::DebugDraw& draw, const WindowOptions& options) {
  for (const auto& object : world.objects()) {
    if (!object->live()) continue;
    for (const auto& c : object->components())
      if (c->alive() && c->enabled())
        engine::guarded_call(c->type_name(), "draw_debug", [&] { c->draw_debug(draw); });
  }
  if (options.debug_lines) options.debug_lines(world, draw);
}

}  // namespace

bool load_start_scene(engine::World& world, const RunOptions& options) {
  world.random().seed(options.seed);
  world.service<engine::Resources>().set_content_dir(options.content_dir);
  engine::install_scene_loader(world, options.content_dir);
  const std::string& scene = options.scene;
  const bool build_index = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
  try {
    // An unknown build index logs an error through the scene loader and loads nothing.
    if (build_index) world.load_now(std::stoi(scene));
    else engine::load_scene_file(world, scene);
  } catch (const std::exception& e) {
    engine::log_error("{}", e.what());
  }
  return !world.objects().empty();
}

int run_window(engine::World& world, const WindowOptions& options) {
  engine::SdlWindow window(options.window);
  engine::GlRenderer renderer;
  engine::ImguiLayer imgui(window);
  engine::RenderSystem& render_system = world.service<engine::RenderSystem>();
  engine::OpenAlMixer& mixer = world.service<engine::OpenAlMixer>();
  engine::PointerRouter pointers;
  bool overlay = false;

  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  while (true) {
    const glm::vec2 screen = window.size();
    bool closing = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      imgui.process_event(event);
      if (event.type == SDL_QUIT) closing = true;
      handle_event(event, world, pointers, screen, overlay);
    }
    if (closing) break;

    const auto now = clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    const glm::ivec2 pixels = window.drawable_size();
    if (pixels.y > 0) render_system.set_aspect(static_cast<float>(pixels.x) / static_cast<float>(pixels.y));
    const long fixed_steps_before = world.time().fixed_step_count();
    world.run_frame(dt);

    renderer.draw(world, pixels);
    engine::DebugDraw debug;
    if (overlay) {
      collect_debug_lines(world, debug, options);
      renderer.draw_lines(debug.lines());
    }
    imgui.begin_frame();
    imgui.draw_widgets(world, screen);
    if (overlay)
      engine::draw_debug_overlay({dt, world.time().smoothed_frame_time(), world.time().fixed_step_count() - fixed_steps_before,
                                  world.objects().size(), renderer.stats().drawn, renderer.stats().shadow_casters,
                                  mixer.voice_count(), debug.lines().size()});
    imgui.end_frame();

    const bool time_is_up = options.seconds && world.time().frame_clock() >= *options.seconds;
    if (options.screenshot && (time_is_up || !options.seconds)) {
      try {
        engine::save_screenshot(*options.screenshot, pixels);
        engine::log_info("window: saved {}", *options.screenshot);
        return 0;
      } catch (const std::exception& e) {
        engine::log_error("{}", e.what());
        return 1;
      }
    }
    window.swap();
    if (time_is_up || world.quit_requested()) break;
  }
  return 0;
}

int play_in_window(const RunOptions& run, const WindowOptions& options) {
  engine::World world;
  if (!load_start_scene(world, run)) {
    std::fprintf(stderr, "busgame: scene %s did not load\n", run.scene.c_str());
    return 3;
  }
  try {
    return run_window(world, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "busgame: %s\n", e.what());
    return 1;
  }
}

}  // namespace app
