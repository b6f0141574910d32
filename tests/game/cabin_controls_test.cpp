// The cabin row of the driving canvas: indicators, doors, horn and the engine-sound swaps, pressed
// through their buttons as the driving canvas binds them.
#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/cabin_controls.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using engine::Button;
using engine::Component;
using engine::MethodBinding;
using engine::Ref;
using engine::SceneObject;
using engine::World;

// Presses named buttons through the UiSystem and checks what their bound methods did to lamps,
// door objects, the animator and audio sources. A button holds lists of component and method-name
// pairs for press, release and click; the entries of one list run one after the other, and one
// that fails does not hold back the next. Each helper sends one event and then runs a short frame.
// The derived fixtures add the indicator lamps and the door with its two buttons, and state
// carries over from one event to the next within a test.
struct Cabin : ::testing::Test {
  World world;
  SceneObject& canvas = world.create_object("UI_Driving");

  SceneObject& object(const std::string& name, bool active, SceneObject* parent = nullptr) {
    SceneObject& o = world.create_object(name, parent);
    o.set_active(active);
    return o;
  }
  // A button calling methods of one component on press, release or click.
  Button& button(const std::string& name, Component& target, std::vector<std::string> press,
                 std::vector<std::string> release = {}, std::vector<std::string> click = {}) {
    // Every button hangs under the driving canvas, and its bindings are stored in the order given,
    // which matters where two methods answer the same event.
    Button& b = object(name, true, &canvas).add_component<Button>();
    for (auto& m : press) b.on_press.push_back({Ref<Component>(target), m});
    for (auto& m : release) b.on_release.push_back({Ref<Component>(target), m});
    for (auto& m : click) b.on_click.push_back({Ref<Component>(target), m});
    return b;
  }
  // Leaves the button held after the frame, so a test can let time pass before it calls release().
  void press(const std::string& name) {
    world.service<engine::UiSystem>().press(name);
    world.run_frame(0.02f);
  }
  void release(const std::string& name) {
    world.service<engine::UiSystem>().release(name);
    world.run_frame(0.02f);
  }
  void click(const std::string& name) {
    world.service<engine::UiSystem>().click(name);
    world.run_frame(0.02f);
  }
};

// The six lamps, one per side and model, and the two indicator buttons.
struct Indicators : Cabin {
  SceneObject& controls = world.create_object("Controls");
  IndicatorOnOff& indicators = controls.add_component<IndicatorOnOff>();
  // The index means the same model in both arrays and in the field assignments below. All six
  // lamps start off, in step with the flags.
  std::array<SceneObject*, 3> left{}, right{};  // Vallvo, Scania, Benzzz

  Indicators() {
    const char* models[] = {"Vallvo", "Scania", "Benzzz"};
    for (int i = 0; i < 3; ++i) {
      left[i] = &object(std::string("left") + models[i], false);
      right[i] = &object(std::string("right") + models[i], false);
    }
    indicators.leftindicatorVallvo = Ref<SceneObject>(left[0]);
    indicators.leftindicatorScania = Ref<SceneObject>(left[1]);
    indicators.leftindicatorBenzzz = Ref<SceneObject>(left[2]);
    indicators.rightindicatorVallvo = Ref<SceneObject>(right[0]);
    indicators.rightindicatorScania = Ref<SceneObject>(right[1]);
    indicators.rightindicatorBenzzz = Ref<SceneObject>(right[2]);
    // One press calls two methods: the first toggles the button's own side and its flag, the
    // second puts the other side out. Nothing is bound to the release.
    button("LeftIndicator", indicators, {"pressleftindicator", "Leftonpressed"});
    button("RightIndicator", indicators, {"pressrightindicator", "Rightonpressed"});
  }
  // "lit", "dark" or "mixed" for one side's three lamps.
  static std::string side(const std::array<SceneObject*, 3>& lamps) {
    // Counts the lit lamps, so a switch that stopped halfway shows up as "mixed" instead of
    // passing for one of the full states.
    int lit = 0;
    for (SceneObject* l : lamps) lit += l->active_self();
    return lit == 3 ? "lit" : lit == 0 ? "dark" : "mixed";
  }
  void tap(const std::string& name) {
    press(name);
    release(name);
  }
};

// One tap and the state expected after it: the lamps of each side as side() words them, and both
// flags.
struct IndicatorStep {
  const char* button;
  const char *left, *right;
  bool left_flag, right_flag;
};

TEST_F(Indicators, EachSideTogglesAndPutsTheOtherSideOutKeepingItsFlag) {
  // The rows build on each other and cannot be reordered. After row three the right side is lit
  // with its flag set. The left press puts its lamps out but not the flag, so the right press in
  // row five turns the flag from true to false and lights nothing, while its second binding
  // darkens the left side. Row six then lights the right side again.
  const IndicatorStep steps[] = {
      {"LeftIndicator", "lit", "dark", true, false},
      {"LeftIndicator", "dark", "dark", false, false},
      {"RightIndicator", "dark", "lit", false, true},
      {"LeftIndicator", "lit", "dark", true, true},     // right put out, its flag stays set
      {"RightIndicator", "dark", "dark", true, false},  // so this press only clears it
      {"RightIndicator", "dark", "lit", true, true},
  };
  for (const IndicatorStep& s : steps) {
    SCOPED_TRACE(s.button);
    tap(s.button);
    EXPECT_EQ(side(left), s.left);
    EXPECT_EQ(side(right), s.right);
    EXPECT_EQ(indicators._leftindicator, s.left_flag);
    EXPECT_EQ(indicators._rightindicator, s.right_flag);
  }
}

TEST_F(Indicators, AMissingLampStopsTheSwitchBeforeTheFlag) {
  engine::LogCapture log;
  // The lamps are switched in the order Vallvo, Scania, Benzzz and the flag comes last, so a gap
  // in the middle leaves one lamp on, one untouched and the flag false.
  indicators.leftindicatorScania.reset();
  tap("LeftIndicator");
  EXPECT_TRUE(left[0]->active_self());   // switched before the missing one
  EXPECT_FALSE(left[2]->active_self());  // after it: not reached
  EXPECT_FALSE(indicators._leftindicator);
  EXPECT_EQ(log.count_containing("null reference: SceneObject in IndicatorOnOff.pressleftindicator"), 1);

  // Lit by hand, as no right press has happened; the first binding fails again on the missing
  // lamp, and only the second can put this one out.
  right[0]->set_active(true);
  tap("LeftIndicator");  // the second binding stands alone and still puts the right side out
  EXPECT_FALSE(right[0]->active_self());
}

// Door buttons replacing each other, and the door animator of one bus model.
struct DoorButtons : Cabin {
  SceneObject& door = world.create_object("Doors");
  SceneObject& leaf = world.create_object("Leaf", &door);
  engine::Animator& animator = door.add_component<engine::Animator>();
  Vallvoanimations& animations = door.add_component<Vallvoanimations>();
  Button* open = nullptr;
  Button* close = nullptr;

  DoorButtons() {
    // The leaf swings out to yaw -90 in one second, and back.
    animator.states = {{"Dooropen", false, {{"Leaf", {}, {{0, {0, 0, 0}}, {1, {0, -90, 0}}}}}},
                       {"Doorclose", false, {{"Leaf", {}, {{0, {0, -90, 0}}, {1, {0, 0, 0}}}}}}};
    // The animation script looks for the animator on this object, so the reference decides whether
    // the door calls can work at all.
    animations.player = Ref<SceneObject>(door);
    open = &button("DoorOpenButton", animations, {}, {}, {"Dooropen"});
    close = &button("DoorCloseButton", animations, {}, {}, {"Doorclose"});
    close->object().set_active(false);
    auto& script = open->object().add_component<DoorScript>();
    // The script sits on the very button it hides, so its own object goes inactive during the
    // click.
    script.Doorpen = Ref<SceneObject>(open->object());
    script.Doorclose = Ref<SceneObject>(close->object());
    // The door script first, as on the canvas.
    open->on_click.insert(open->on_click.begin(), {Ref<Component>(script), "ondooropen"});
    // When the close button is clicked, the script's object is inactive, yet the binding must
    // still reach it; otherwise the open button would never come back.
    close->on_click.insert(close->on_click.begin(), {Ref<Component>(script), "ondoorclose"});
  }
};

TEST_F(DoorButtons, OpenAndCloseButtonsSwapAndPlayTheDoorStates) {
  click("DoorOpenButton");
  EXPECT_FALSE(open->object().active_self());
  EXPECT_TRUE(close->object().active_self());
  EXPECT_TRUE(animator.current_state().is_name("Dooropen"));
  // 60 frames of 0.02 s make 1.2 s, enough for the one-second swing to end.
  for (int i = 0; i < 60; ++i) world.run_frame(0.02f);
  // Compared as an angle difference, because a yaw of -90 may just as well be read back as 270.
  EXPECT_NEAR(engine::delta_angle(leaf.transform().local_euler_angles().y, -90.0f), 0.0f, 1e-3f);

  click("DoorCloseButton");
  EXPECT_TRUE(open->object().active_self());
  EXPECT_FALSE(close->object().active_self());
  EXPECT_TRUE(animator.current_state().is_name("Doorclose"));
}

TEST_F(DoorButtons, APlayerWithoutAnimatorFailsBothDoorOperations) {
  engine::LogCapture log;
  // The leaf is a real object but carries no animator, so the reference is set and the lookup on
  // it fails.
  animations.player = Ref<SceneObject>(leaf);
  click("DoorOpenButton");
  EXPECT_TRUE(close->object().active_self());  // the door script's binding stands alone
  click("DoorCloseButton");
  EXPECT_EQ(log.count_containing("null reference: Animator in Vallvoanimations.Dooropen"), 1);
  EXPECT_EQ(log.count_containing("null reference: Animator in Vallvoanimations.Doorclose"), 1);
  // The door's own animator was never told to play, so it has no current state.
  EXPECT_EQ(animator.current_state().name, "");
}

TEST_F(Cabin, HornSoundsWhileHeldAndRestartsFromItsStart) {
  // Created inactive so that play_on_awake can be cleared before the object goes live; the horn
  // must not sound before its button is pressed.
  auto& horn = object("Snd_Horn", false).add_component<engine::AudioSource>();
  horn.play_on_awake = false;
  horn.loop = true;
  horn.object().set_active(true);
  auto& control = world.create_object("Controls").add_component<BusHorn>();
  control.Horn = Ref<engine::AudioSource>(horn);
  button("HornButton", control, {"hornpressed"}, {"hornnotpressed"});

  press("HornButton");
  for (int i = 0; i < 10; ++i) world.run_frame(0.02f);
  EXPECT_TRUE(horn.is_playing());
  // The press runs one frame and the loop ten more, about 0.22 s of sound; the bound leaves room
  // for a frame or so.
  EXPECT_GT(horn.time(), 0.15f);
  release("HornButton");
  EXPECT_FALSE(horn.is_playing());

  // Sent straight to the UiSystem because press() and release() would each run a frame of 0.02 s.
  // The zero-length frame adds no playing time, so time() shows where the last press started the
  // sound. With the first press that makes three plays.
  world.service<engine::UiSystem>().press("HornButton");
  world.service<engine::UiSystem>().release("HornButton");
  world.service<engine::UiSystem>().press("HornButton");
  world.run_frame(0.0f);
  EXPECT_EQ(horn.plays(), 3);
  EXPECT_FLOAT_EQ(horn.time(), 0.0f);
}

TEST_F(Cabin, PedalSoundSwapsFollowTheirOwnPedalsOnly) {
  // As on the bus: the idle sound is both the race swap's idle and the reverse swap's normal sound.
  auto sound = [&](const std::string& name) -> engine::AudioSource& {
    // play_on_awake is left alone here, unlike for the horn: the swaps only switch whole objects
    // on and off, and the sound has to start with its object.
    auto& s = object(name, false).add_component<engine::AudioSource>();
    s.loop = true;
    return s;
  };
  engine::AudioSource& idle = sound("Snd_Engine");
  engine::AudioSource& race = sound("Snd_Race");
  engine::AudioSource& reverse = sound("Snd_Reverse");
  // The idle sound is the starting state that both swaps assume.
  idle.object().set_active(true);
  auto& throttle = world.create_object("Accelerator").add_component<racescript>();
  throttle.busraceoutsound = Ref<SceneObject>(race.object());
  throttle.busoutsidesound = Ref<SceneObject>(idle.object());
  auto& backing = world.create_object("Reverse").add_component<busreversesound>();
  backing.busnormalsound = Ref<SceneObject>(idle.object());
  backing.busreverse = Ref<SceneObject>(reverse.object());
  button("AcceleratorPedal", throttle, {"Pressed"}, {"NotPressed"});
  button("ReversePedal", backing, {"Pressed"}, {"NotPressed"});

  // Each row starts from the state the previous one left. In row four reverse is still held, so
  // the throttle adds the race sound to the reverse sound. In row five letting go of reverse
  // brings the idle sound back although the throttle is still down, so idle and race play
  // together.
  struct Step {
    const char* pedal;
    bool down;
    bool idle, race, reverse;  // playing afterwards
  } steps[] = {{"AcceleratorPedal", true, false, true, false},
               {"AcceleratorPedal", false, true, false, false},
               {"ReversePedal", true, false, false, true},
               {"AcceleratorPedal", true, false, true, true},
               {"ReversePedal", false, true, true, false}};  // neither swap knows of the other
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.pedal) + (s.down ? " down" : " up"));
    s.down ? press(s.pedal) : release(s.pedal);
    EXPECT_EQ(idle.is_playing(), s.idle);
    EXPECT_EQ(race.is_playing(), s.race);
    EXPECT_EQ(reverse.is_playing(), s.reverse);
  }
}

}  // namespace
