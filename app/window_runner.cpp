/*
 * Opens the window and runs the game in it in real time. Each pass of the loop hands the waiting
 * events to the interface and the game, lets the driver work the controls, runs one world frame by
 * the time that has passed, and draws. The scene is drawn first, then debug lines, then the
 * widgets, advert and overlay on top. The loop ends on a closed window, a quit request, the time
 * limit or a screenshot. The world is loaded before the window opens, so a bad scene shows no
 * window.
 */
#include "app/window_runner.h"

#include "app/keyboard_shortcuts.h"

#include "engine/ads/ad_system.h"
#include "engine/ads/local_ad_provider.h"
#include "engine/core/dispatch.h"
#include "engine/core/external_link.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/debug_draw.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/screenshot.h"
#include "engine/render/render_system.h"
#include "engine/scene/build_settings.h"
#include "engine/scene/settings.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_file.h"
#include "engine/window/debug_overlay.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/openal/openal_mixer.h"
#include "engine/window/sdl_input.h"
#include "engine/window/ui_pointer.h"

#include <SDL.h>

#include <imgui.h>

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
      // Key repeats are skipped, or holding F3 would flicker the overlay.
      if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
        overlay = !overlay;
        if (auto* physics = world.find_service<engine::PhysicsWorld>()) physics->set_debug_enabled(overlay);
      }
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
      // SDL gives finger positions as fractions of the window, so they are scaled: (0.5, 0.25) on
      // a 1280 by 720 window is (640, 180).
      pointers.pointer_down(world, e.tfinger.fingerId, glm::vec2(e.tfinger.x, e.tfinger.y) * screen, screen);
      break;
    case SDL_FINGERUP: pointers.pointer_up(world, e.tfinger.fingerId); break;
    case SDL_WINDOWEVENT:
      // The button or finger may come up while another window has the focus, and that event might
      // not arrive here; without this a pedal could stay pressed.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pointers.release_all(world);
      break;
    default: break;
  }
  // The cases above break rather than return, so each event also reaches the game's input, whether
  // or not a button used it.
  engine::feed_input(e, world.input());
}

void collect_debug_lines(engine::World& world, engine::DebugDraw& draw, const WindowOptions& options) {
  for (const auto& object : world.objects()) {
    if (!object->live()) continue;
    for (const auto& c : object->components())
      if (c->alive() && c->enabled())
        engine::guarded_call(c->type_name(), "draw_debug", [&] { c->draw_debug(draw); });
  }
  // The physics records its contacts and wheel rays only while someone looks at them.
  if (auto* physics = world.find_service<engine::PhysicsWorld>()) {
    // Repeats what F3 did on every overlay frame, which also covers a physics service that was not
    // yet there when the key was pressed.
    physics->set_debug_enabled(true);
    for (const engine::DebugLine& l : physics->debug_lines()) draw.line(l.from, l.to, l.color);
  }
  if (options.debug_lines) options.debug_lines(world, draw);
}

}  // namespace

namespace {

// The local advert provider's interstitial: a full-screen panel until its close button.
void draw_advert(engine::World& world, glm::vec2 screen) {
  engine::LocalAdProvider* ads = world.service<engine::AdSystem>().local_provider();
  if (!ads) return;
  // Comes before the check for a showing unit, so the provider is told of the panel even while no
  // advert is up.
  ads->set_presents_panel(true);
  const auto unit = ads->on_screen();
  if (!unit) return;
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({screen.x, screen.y});
  ImGui::SetNextWindowBgAlpha(0.96f);
  ImGui::Begin("Advert", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
  ImGui::SetCursorPos({screen.x * 0.5f - 120.0f, screen.y * 0.4f});
  ImGui::Text("Advert (%s)", unit->c_str());
  // The button is 120 wide and starts 140 from the right edge, which leaves a margin of 20.
  ImGui::SetCursorPos({screen.x - 140.0f, 20.0f});
  if (ImGui::Button("Close", {120, 48})) ads->close();
  ImGui::End();
}

}  // namespace

int run_window(engine::World& world, const WindowOptions& options, Driver* driver) {
  // A window is where a person can follow a link; headless runs only log them.
  if (world.service<engine::Settings>().flag("links/open_in_browser", false))
    engine::set_link_opener(engine::xdg_open_link_opener());
  // The interface layer is built from the window, so the window must come first; being locals,
  // they are also destroyed in the reverse order.
  engine::SdlWindow window(options.window);
  engine::GlRenderer renderer;
  engine::ImguiLayer imgui(window);
  engine::RenderSystem& render_system = world.service<engine::RenderSystem>();
  engine::OpenAlMixer& mixer = world.service<engine::OpenAlMixer>();
  world.service<KeyboardShortcuts>();
  engine::PointerRouter pointers;
  bool overlay = false;

  using clock = std::chrono::steady_clock;
  // Taken just before the loop, so the set-up time above is not counted into the first frame.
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
    // Leaves before the frame is run, so closing the window costs no further game step.
    if (closing) break;

    const auto now = clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // Drawing and screenshots use real pixels, while pointers and widgets use the window size; on
    // a high-density display the two can differ.
    const glm::ivec2 pixels = window.drawable_size();
    // A window with no height, as when minimised, keeps the last aspect instead of dividing by
    // zero.
    if (pixels.y > 0) render_system.set_aspect(static_cast<float>(pixels.x) / static_cast<float>(pixels.y));
    // The overlay shows the difference after the frame: how many fixed steps this one frame took.
    const long fixed_steps_before = world.time().fixed_step_count();
    if (driver) driver->before_frame(world);
    world.run_frame(dt);

    renderer.draw(world, pixels);
    engine::DebugDraw debug;
    if (overlay) {
      collect_debug_lines(world, debug, options);
      renderer.draw_lines(debug.lines());
    }
    imgui.begin_frame();
    imgui.draw_widgets(world, screen);
    draw_advert(world, screen);
    if (overlay)
      engine::draw_debug_overlay({dt, world.time().smoothed_frame_time(), world.time().fixed_step_count() - fixed_steps_before,
                                  world.objects().size(), renderer.stats().drawn, renderer.stats().shadow_casters,
                                  mixer.voice_count(), debug.lines().size()});
    imgui.end_frame();

    const bool time_is_up = options.seconds && world.time().frame_clock() >= *options.seconds;
    // Without a time limit the very first frame is saved; with one, the first frame at or past it.
    if (options.screenshot && (time_is_up || !options.seconds)) {
      try {
        // Has to happen before the swap, after which the contents of the back buffer are
        // undefined.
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
  // Optional so that it can be built inside the try block, where a bad input script is reported,
  // and still be alive for the run below.
  std::optional<Driver> driver;
  try {
    driver.emplace(run);
    start_world(world, run);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "busgame: %s\n", e.what());
    // The same number as main's code for a scene that did not load, since main returns this value
    // as it is.
    return 3;
  }
  // Covers setting up the window as well as the loop; an exception from either gives 1, apart from
  // the 3 of a failed load.
  try {
    return run_window(world, options, &*driver);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "busgame: %s\n", e.what());
    return 1;
  }
}

}  // namespace app
