// SDL keyboard and mouse events as the engine's input sees them.
#include "engine/input/input.h"
#include "engine/window/sdl_input.h"

#include <gtest/gtest.h>

namespace {

using engine::Key;

// Only the keycode is filled in and the scancode stays zero, so these tests hold only while the
// input code goes by keycode.
SDL_Event key_event(SDL_Keycode key, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Left and right Shift must stay distinct keys, and a key with no counterpart gives an empty
// result instead of some default.
TEST(WindowInput, SdlKeysMapToTheGamesKeyCodes) {
  const std::pair<SDL_Keycode, Key> cases[] = {
      {SDLK_a, Key::A},         {SDLK_v, Key::V},         {SDLK_z, Key::Z},           {SDLK_0, Key::Digit0},
      {SDLK_5, Key::Digit5},    {SDLK_SPACE, Key::Space}, {SDLK_TAB, Key::Tab},       {SDLK_ESCAPE, Key::Escape},
      {SDLK_UP, Key::Up},       {SDLK_LEFT, Key::Left},   {SDLK_LSHIFT, Key::LeftShift}, {SDLK_RSHIFT, Key::RightShift},
      {SDLK_F3, Key::F3},       {SDLK_F12, Key::F12},     {SDLK_RETURN, Key::Return}, {SDLK_LCTRL, Key::LeftControl},
  };
  for (const auto& [sdl, ours] : cases) EXPECT_EQ(engine::key_from_sdl(sdl), ours) << SDL_GetKeyName(sdl);
  EXPECT_EQ(engine::key_from_sdl(SDLK_CAPSLOCK), std::nullopt);
}

TEST(WindowInput, KeysFeedTheAxesAndEdgesAndAutoRepeatIsNoNewPress) {
  engine::Input input;
  engine::feed_input(key_event(SDLK_w, true), input);
  engine::feed_input(key_event(SDLK_RIGHT, true), input);
  // Fed events show up in the key state after begin_frame. W and the right arrow come from
  // different key groups, yet each drives its axis to the full 1.
  input.begin_frame(0.02f);
  EXPECT_TRUE(input.key_down(Key::W));
  EXPECT_FLOAT_EQ(input.virtual_axis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(input.virtual_axis("Horizontal"), 1.0f);

  // SDL sends further key-down events, marked as repeats, while a key is held. The key must stay
  // held without a second key_down edge.
  engine::feed_input(key_event(SDLK_w, true, true), input);
  input.begin_frame(0.02f);
  EXPECT_FALSE(input.key_down(Key::W));
  EXPECT_TRUE(input.key_held(Key::W));

  engine::feed_input(key_event(SDLK_w, false), input);
  input.begin_frame(0.02f);
  EXPECT_TRUE(input.key_up(Key::W));
  EXPECT_FLOAT_EQ(input.virtual_axis("Vertical"), 0.0f);
}

TEST(WindowInput, MouseMotionUpwardsIsPositive) {
  engine::Input input;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = 4;
  e.motion.yrel = 10;  // SDL: down the screen
  EXPECT_TRUE(engine::feed_input(e, input));
  // The counts are scaled by 0.1 and y is flipped: 4 to the right gives 0.4, 10 down the screen
  // gives -1.
  input.begin_frame(0.02f);
  EXPECT_FLOAT_EQ(input.axis_raw("Mouse X"), 0.4f);
  EXPECT_FLOAT_EQ(input.axis_raw("Mouse Y"), -1.0f);
}

}  // namespace
