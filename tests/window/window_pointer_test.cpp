// Fingers and the mouse on on-screen buttons: hit testing on the scaled layout, several buttons
// held at once, and releases that follow the finger rather than the spot it lifts from.
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/window/ui_layout.h"
#include "engine/window/ui_pointer.h"

#include <gtest/gtest.h>

namespace {

using engine::Button;
using engine::SceneObject;

// A 1920 x 1080 window: everything scales by 1.5 from the reference screen.
constexpr glm::vec2 screen{1920, 1080};

struct WindowPointer : ::testing::Test {
  engine::World world;
  engine::PointerRouter router;
  SceneObject& canvas = world.create_object("Driving");
  Button& brake = button("Brake", {{1, 1}, {-300, -100}, {160, 120}});
  Button& pedal = button("Accelerator", {{1, 1}, {-100, -100}, {160, 120}});
  Button& horn = button("Horn", {{0.5f, 0}, {0, 60}, {200, 80}});

  WindowPointer() { canvas.add_component<engine::Canvas>(); }

  Button& button(const char* name, engine::ScreenRect rect) {
    Button& b = world.create_object(name, &canvas).add_component<Button>();
    b.rect = rect;
    return b;
  }
  // The centre of a button on this screen.
  glm::vec2 on(const Button& b) const {
    const engine::PixelRect r = engine::to_pixels(b.rect, screen);
    return (r.min + r.max) * 0.5f;
  }
  void frame() { world.run_frame(0.02f); }
};

TEST_F(WindowPointer, RectsScaleUniformlyFromTheReferenceScreen) {
  const engine::PixelRect r = engine::to_pixels(pedal.rect, screen);
  EXPECT_EQ(r.min, glm::vec2(1920 - 150 - 120, 1080 - 150 - 90));
  EXPECT_EQ(r.max, glm::vec2(1920 - 150 + 120, 1080 - 150 + 90));
  // A wider screen keeps the shape; anchors still stick to the window's edges.
  const engine::PixelRect wide = engine::to_pixels(pedal.rect, {2560, 720});
  EXPECT_EQ(wide.max - wide.min, glm::vec2(160, 120));
  EXPECT_EQ(wide.max, glm::vec2(2560 - 100 + 80, 720 - 100 + 60));
}

TEST_F(WindowPointer, SeveralFingersHoldSeveralButtonsAndEachReleasesItsOwn) {
  router.pointer_down(world, 1, on(pedal), screen);
  router.pointer_down(world, 2, on(brake), screen);
  router.pointer_down(world, 3, on(horn), screen);
  EXPECT_FALSE(pedal.held()) << "presses wait for the UI step";
  frame();
  EXPECT_TRUE(pedal.held());
  EXPECT_TRUE(brake.held());
  EXPECT_TRUE(horn.held());

  router.pointer_up(world, 2);
  frame();
  EXPECT_TRUE(pedal.held());
  EXPECT_FALSE(brake.held());
  EXPECT_TRUE(horn.held());
}

TEST_F(WindowPointer, TwoFingersOnOneButtonReleaseItWithTheLastOne) {
  router.pointer_down(world, 1, on(brake), screen);
  router.pointer_down(world, 2, on(brake), screen);
  frame();
  router.pointer_up(world, 1);
  frame();
  EXPECT_TRUE(brake.held());
  router.pointer_up(world, 2);
  frame();
  EXPECT_FALSE(brake.held());
}

TEST_F(WindowPointer, OnlyLiveButtonsOfLiveCanvasesTakeTouchesAndTheTopmostWins) {
  brake.object().set_active(false);
  router.pointer_down(world, 1, on(brake), screen);
  EXPECT_EQ(router.held_by(1), nullptr);
  router.pointer_up(world, 1);

  // A panel on a canvas drawn later lies over the pedal and takes the touch.
  SceneObject& panels = world.create_object("Panels");
  panels.add_component<engine::Canvas>().sort_order = 1;
  Button& retry = world.create_object("Retry", &panels).add_component<Button>();
  retry.rect = pedal.rect;
  router.pointer_down(world, 2, on(pedal), screen);
  EXPECT_EQ(router.held_by(2), &retry);
  router.pointer_up(world, 2);

  panels.set_active(false);
  canvas.set_active(false);
  router.pointer_down(world, 3, on(pedal), screen);
  EXPECT_EQ(router.held_by(3), nullptr);
}

TEST_F(WindowPointer, ReleaseAllLiftsEveryFinger) {
  router.pointer_down(world, 1, on(pedal), screen);
  router.pointer_down(world, 2, on(horn), screen);
  frame();
  router.release_all(world);
  frame();
  EXPECT_FALSE(pedal.held());
  EXPECT_FALSE(horn.held());
}

}  // namespace
