// On-screen buttons: bindings, axis feeding, dormant buttons.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

namespace {

using engine::Button;
using engine::SceneObject;
using engine::World;

// Checks that on-screen buttons call the methods bound to them and feed their input axis. This
// component records each call, so a test can compare the calls and their order. Touches sent
// through UiSystem by object name take effect in the next frame, while press called on the Button
// itself acts at once.
class TestPedal : public engine::Component {
 public:
  COMPONENT(TestPedal)
  std::vector<std::string> calls;
  void Pressed() { calls.push_back("Pressed"); }
  void NotPressed() { calls.push_back("NotPressed"); }
  // Makes the two methods known by name, since a binding stores its method as a string.
  METHODS(Pressed, NotPressed)
};

struct ButtonFixture : ::testing::Test {
  World world;
  SceneObject& target_object = world.create_object("target");
  TestPedal& pedal = target_object.add_component<TestPedal>();
  SceneObject& button_object = world.create_object("BrakeButton");
  Button& button = button_object.add_component<Button>();
  engine::UiSystem& ui = world.service<engine::UiSystem>();

  ButtonFixture() {
    // Both bindings are in place before each test body, so a release adds an entry of its own to
    // the list.
    button.on_press.push_back({engine::Ref<engine::Component>(pedal), "Pressed"});
    button.on_release.push_back({engine::Ref<engine::Component>(pedal), "NotPressed"});
  }
};

TEST_F(ButtonFixture, PressAndReleaseCallTheBoundMethodsAtTheUiStep) {
  ui.press("BrakeButton");
  // The touch is only noted so far; the calls come with the frame.
  EXPECT_TRUE(pedal.calls.empty());
  world.run_frame(0.02f);
  EXPECT_EQ(pedal.calls, (std::vector<std::string>{"Pressed"}));
  ui.release("BrakeButton");
  world.run_frame(0.02f);
  EXPECT_EQ(pedal.calls, (std::vector<std::string>{"Pressed", "NotPressed"}));
}

TEST_F(ButtonFixture, TargetsAreCalledEvenWhenDisabledOrDormant) {
  pedal.set_enabled(false);
  target_object.set_active(false);
  button.press();
  EXPECT_EQ(pedal.calls, (std::vector<std::string>{"Pressed"}));
}

// Going dormant while held counts as a release, so the target is not left in its pressed state.
TEST_F(ButtonFixture, ADormantButtonIgnoresTouchesAndGoingDormantReleasesIt) {
  button_object.set_active(false);
  button.press();
  EXPECT_TRUE(pedal.calls.empty());
  button_object.set_active(true);
  button.press();
  button_object.set_active(false);  // finger still down
  EXPECT_EQ(pedal.calls, (std::vector<std::string>{"Pressed", "NotPressed"}));
  EXPECT_FALSE(button.held());
}

TEST_F(ButtonFixture, AnAxisButtonFeedsItsAxisOnlyWhileHeld) {
  button.axis = "Vertical";
  button.axis_value = 1.0f;
  button.press();
  EXPECT_FLOAT_EQ(world.input().virtual_axis("Vertical"), 1.0f);
  button_object.set_active(false);  // hidden by a gear button while held
  // The axis has to fall back to zero without a release from the finger.
  EXPECT_FLOAT_EQ(world.input().virtual_axis("Vertical"), 0.0f);
}

TEST_F(ButtonFixture, AMissingTargetFailsOnlyItsOwnBinding) {
  engine::LogCapture captured;
  // The empty binding goes in front of the working one, so the call that still arrives shows that
  // the rest of the list is carried out after a failure.
  button.on_press.insert(button.on_press.begin(), engine::MethodBinding{{}, "Pressed"});
  button.press();
  EXPECT_EQ(pedal.calls, (std::vector<std::string>{"Pressed"}));
  EXPECT_EQ(captured.count_containing("null reference: Component in Button.Pressed"), 1);
}

TEST_F(ButtonFixture, ClicksFireOnReleaseOfALiveButton) {
  button.on_click.push_back({engine::Ref<engine::Component>(pedal), "Pressed"});
  ui.click("BrakeButton");
  world.run_frame(0.02f);
  // One click gives press, release and click in a single frame. The last "Pressed" comes from
  // on_click, which is bound to the same method as on_press.
  EXPECT_EQ(pedal.calls, (std::vector<std::string>{"Pressed", "NotPressed", "Pressed"}));
}

}  // namespace
