#pragma once
// Runs the game in a window: real frame time, keyboard, mouse and touch, drawing, UI and sound,
// until the window closes or the world asks to quit.
#include "app/headless_runner.h"
#include "engine/window/sdl_window.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class DebugDraw;
class World;
}  // namespace engine

namespace app {

struct WindowOptions {
  engine::WindowSettings window;
  std::optional<double> seconds;          // stop after this much game time
  std::optional<std::string> screenshot;  // save the first frame after `seconds` (or the first) as PNG, then stop
  // More lines for the debug overlay (physics contacts, wheel rays), asked for every frame it is on.
  std::function<void(engine::World&, engine::DebugDraw&)> debug_lines;
};

// Prepares the world as the headless runner does (seed, content folder, scene loader) and loads
// the start scene; false when nothing loaded.

// Opens the window and runs the world's frames; the driver, when given, works the controls
// before each frame. Returns 0, or 1 when the screenshot could not be written. Throws
// std::runtime_error when no window can be opened.
int run_window(engine::World& world, const WindowOptions& options, Driver* driver = nullptr);

// The game program's window mode: loads the start scene into a new world and runs it. Returns the
// program's exit status: 0 done, 1 no window or no screenshot, 3 the scene did not load.
int play_in_window(const RunOptions& run, const WindowOptions& options);

}  // namespace app
