// Keys press the on-screen controls.
#include "app/keyboard_shortcuts.h"

#include "engine/core/world.h"
#include "engine/ui/button.h"

#include <gtest/gtest.h>

namespace {

// Counts the calls it gets. METHODS lists `down` and `up` so that the buttons below can call them
// by name.
class TestSwitch : public engine::Component {
 public:
  COMPONENT(TestSwitch)
  int presses = 0, releases = 0;
  void down() { ++presses; }
  void up() { ++releases; }
  METHODS(down, up)
};

struct Shortcuts : ::testing::Test {
  engine::World world;
  TestSwitch& target = world.create_object("target").add_component<TestSwitch>();
  // Asked for before any key event, so the shortcuts are in the world from the first frame on.
  Shortcuts() { world.service<app::KeyboardShortcuts>(); }
  engine::SceneObject& button(const std::string& name) {
    engine::SceneObject& o = world.create_object(name);
    auto& b = o.add_component<engine::Button>();
    b.on_press.push_back({engine::Ref<engine::Component>(target), "down"});
    b.on_release.push_back({engine::Ref<engine::Component>(target), "up"});
    return o;
  }
  // Runs a frame after the event, so the button has reacted by the time a test looks at the
  // counts.
  void key(engine::Key k, bool down) {
    world.input().key_event(k, down);
    world.run_frame(0.02f);
  }
};

TEST_F(Shortcuts, SpaceHoldsTheBrakePedalWhileHeld) {
  auto& brake = button("BrakePedal");
  key(engine::Key::Space, true);
  EXPECT_TRUE(brake.get_component<engine::Button>()->held());
  EXPECT_EQ(target.presses, 1);
  key(engine::Key::Space, false);
  EXPECT_EQ(target.releases, 1);
}

TEST_F(Shortcuts, TheCameraKeyReachesWhicheverCameraButtonIsLive) {
  auto& main = button("CameraButtonMain");
  auto& driver = button("CameraButtonDriver");
  main.set_active(false);
  // Both buttons feed the same counter, so exactly one press shows that the inactive main button
  // was passed over.
  key(engine::Key::C, true);
  key(engine::Key::C, false);
  EXPECT_EQ(target.presses, 1);
  EXPECT_EQ(target.releases, 1);
  driver.set_active(false);
  key(engine::Key::C, true);  // no camera button live: nothing happens
  // Still the one press from before.
  EXPECT_EQ(target.presses, 1);
}

}  // namespace
