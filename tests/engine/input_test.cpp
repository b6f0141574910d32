/*
 * Drives the input layer from the outside: raw key and mouse events and on-screen axis values go
 * into an Input, and its query methods are compared with the expected state. Key and mouse events
 * are queued until begin_frame turns them into the state of one frame, while virtual axis values
 * can be read back at once. Held keys, axis ramps and virtual sources persist between frames, so
 * tests and table rows start from a fresh Input. The script tests play timed events from JSON into
 * an Input and a button callback, and check the errors that loading a bad file throws.
 */
#include "engine/input/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input_script.h"
#include "engine/input/keys.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

// One step at 60 Hz. The axis expectations below rest on it: 3 units per second is 0.05 per frame,
// so a full ramp from 0 to 1 takes 20 frames.
constexpr float frame = 1.0f / 60.0f;

// Sends no events itself, but the first of these frames still takes in whatever was queued before
// the call, and an edge from it is gone again by the second.
void run_frames(Input& input, int frames) {
  for (int i = 0; i < frames; ++i) input.begin_frame(frame);
}

// --- key codes ---

struct KeyCase {
  const char* name;
  Key key;
  // Written out as a number, not taken from the enum, so that renumbering a Key makes the test
  // fail.
  int code;
};

// Letters, digits and space use their ASCII codes, lower case for letters: V is 118, not 86. The
// names are checked in both directions, so a spelling that parses but prints differently fails
// too.
TEST(KeyNames, NameAndCodeOfEveryKindOfKey) {
  const KeyCase cases[] = {
      {"v", Key::V, 118},
      {"c", Key::C, 99},
      {"i", Key::I, 105},
      {"a", Key::A, 97},
      {"z", Key::Z, 122},
      {"0", Key::Digit0, 48},
      {"9", Key::Digit9, 57},
      {"space", Key::Space, 32},
      {"tab", Key::Tab, 9},
      {"return", Key::Return, 13},
      {"escape", Key::Escape, 27},
      {"backspace", Key::Backspace, 8},
      {"up", Key::Up, 273},
      {"down", Key::Down, 274},
      {"right", Key::Right, 275},
      {"left", Key::Left, 276},
      {"f1", Key::F1, 282},
      {"f3", Key::F3, 284},
      {"f12", Key::F12, 293},
      {"right shift", Key::RightShift, 303},
      {"left shift", Key::LeftShift, 304},
      {"right ctrl", Key::RightControl, 305},
      {"left ctrl", Key::LeftControl, 306},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<int>(c.key), c.code);
    EXPECT_EQ(key_from_name(c.name), c.key);
    EXPECT_EQ(key_name(c.key), c.name);
  }
}

TEST(KeyNames, EveryNamedCodeRoundTrips) {
  int named = 0;
  // Codes without a name give an empty string and are skipped. The range reaches well past 306,
  // the highest code in the table above.
  for (int code = 0; code < 512; ++code) {
    const std::string_view name = key_name(static_cast<Key>(code));
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(key_from_name(name), static_cast<Key>(code)) << name;
  }
  // The loop alone would also pass if key_name returned nothing at all; the count rules that out.
  // The sum is 61, and naming one more key means raising it.
  EXPECT_EQ(named, 26 + 10 + 25);
}

// Only case is ignored. The space is part of the name, so "leftshift" finds nothing, and a letter
// must stand alone, so "vv" does not match V.
TEST(KeyNames, MatchingIgnoresCaseAndRejectsUnknownNames) {
  EXPECT_EQ(key_from_name("Left Shift"), Key::LeftShift);
  EXPECT_EQ(key_from_name("V"), Key::V);
  EXPECT_EQ(key_from_name("F3"), Key::F3);
  for (const char* unknown : {"", "hyperspace", "vv", "f13", "leftshift", "!"})
    EXPECT_EQ(key_from_name(unknown), std::nullopt) << unknown;
  // A code that no enumerator has must give an empty name, so callers may cast a raw number to Key
  // before asking.
  EXPECT_EQ(key_name(static_cast<Key>(1000)), "");
}

// --- key edges ---

struct EdgeCase {
  const char* name;
  // True if the key went down one frame earlier, so that its down edge is already spent when the
  // events of the case arrive.
  bool held_before;
  std::vector<bool> events_in_frame;  // true = down
  // Expected state after the events. `down` and `up` can both be true, because a frame may contain
  // both transitions.
  bool held, down, up;
};

// Edges come from the transitions inside a frame, not from comparing its start with its end: a
// press and release leaves the key not held, yet reports both edges. An event that repeats the
// current state is no transition, so auto-repeat gives no new down edge.
TEST(InputKeys, EventsOfOneFrameBecomeItsEdges) {
  const EdgeCase cases[] = {
      {"press", false, {true}, true, true, false},
      {"release", true, {false}, false, false, true},
      {"press and release", false, {true, false}, false, true, true},
      {"release and press again", true, {false, true}, true, true, true},
      {"auto-repeat while held", true, {true}, true, false, false},
      {"release while not held", false, {false}, false, false, false},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Input input;
    if (c.held_before) input.key_event(Key::V, true);
    // Puts the setup press in a frame of its own. Without this call it would join the events of
    // the case, and "release" would report a down edge as well.
    input.begin_frame(frame);
    for (const bool down : c.events_in_frame) input.key_event(Key::V, down);
    input.begin_frame(frame);
    EXPECT_EQ(input.key_held(Key::V), c.held);
    EXPECT_EQ(input.key_down(Key::V), c.down);
    EXPECT_EQ(input.key_up(Key::V), c.up);
    // A key that got no events stays untouched by those of another.
    EXPECT_FALSE(input.key_held(Key::C));
  }
}

TEST(InputKeys, EdgesLastTheWholeFrameAndClearOnTheNext) {
  Input input;
  input.key_event(Key::V, true);
  EXPECT_FALSE(input.key_down(Key::V)) << "events wait for begin_frame";

  input.begin_frame(frame);
  // Asking does not use the edge up: several fixed steps within one frame all see the same press.
  for (int fixed_step = 0; fixed_step < 3; ++fixed_step) EXPECT_TRUE(input.key_down(Key::V));
  input.key_event(Key::V, false);  // arrives mid-frame
  EXPECT_TRUE(input.key_held(Key::V));
  EXPECT_TRUE(input.key_down(Key::V));
  EXPECT_FALSE(input.key_up(Key::V));

  input.begin_frame(frame);
  EXPECT_FALSE(input.key_down(Key::V));
  EXPECT_TRUE(input.key_up(Key::V));
  EXPECT_FALSE(input.key_held(Key::V));

  // A frame without events is enough to clear the edge; no further key event is needed.
  input.begin_frame(frame);
  EXPECT_FALSE(input.key_up(Key::V));
}

// Buttons are asked for by name and follow the edge of their key, so "Jump" is true for one frame
// only, however long Space stays held.
TEST(InputKeys, JumpButtonIsTheSpaceKeyGoingDown) {
  Input input;
  input.key_event(Key::Space, true);
  input.begin_frame(frame);
  EXPECT_TRUE(input.button_down("Jump"));
  EXPECT_FALSE(input.button_down("Fire"));
  input.begin_frame(frame);
  EXPECT_FALSE(input.button_down("Jump")) << "held, but it went down last frame";
}

// --- virtual axes ---

TEST(VirtualAxis, SumsHeldSourcesClampedAndFallsBackToZeroOnRelease) {
  // Each source id holds one value per axis, setting it again replaces that value, and reading
  // clamps the sum. 0.7 + 0.6 reads 1; after source 2 changes to -0.2 the result is 0.7 - 0.2 =
  // 0.5, which shows that the unclamped parts are kept rather than the clamped total.
  Input input;
  input.set_virtual_axis("Vertical", 1, 0.7f);
  input.set_virtual_axis("Vertical", 2, 0.6f);
  EXPECT_FLOAT_EQ(input.virtual_axis("Vertical"), 1.0f);
  input.set_virtual_axis("Vertical", 2, -0.2f);
  EXPECT_FLOAT_EQ(input.virtual_axis("Vertical"), 0.5f);
  input.release_virtual_axis("Vertical", 1);
  EXPECT_FLOAT_EQ(input.virtual_axis("Vertical"), -0.2f);
  input.release_virtual_axis("Vertical", 2);
  // Compared exactly: with the last source gone, no rounding remainder of the earlier sums may be
  // left.
  EXPECT_EQ(input.virtual_axis("Vertical"), 0.0f);

  input.set_virtual_axis("Horizontal", 1, -0.8f);
  input.set_virtual_axis("Horizontal", 2, -0.8f);
  EXPECT_FLOAT_EQ(input.virtual_axis("Horizontal"), -1.0f);
  EXPECT_EQ(input.virtual_axis("Vertical"), 0.0f) << "axes are independent";
}

// Both sources feed "Vertical", so the 0.25 that remains shows that the release goes by source id
// and not by axis.
TEST(VirtualAxis, ReleaseAllFreesEveryAxisOfThatSourceOnly) {
  Input input;
  input.set_virtual_axis("Horizontal", 5, 1.0f);
  input.set_virtual_axis("Vertical", 5, -1.0f);
  input.set_virtual_axis("Vertical", 6, 0.25f);
  input.release_all_virtual(5);
  EXPECT_EQ(input.virtual_axis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(input.virtual_axis("Vertical"), 0.25f);
}

TEST(VirtualAxis, UnfedAndUnknownAxesReadZero) {
  Input input;
  EXPECT_EQ(input.virtual_axis("Horizontal"), 0.0f);
  // A held arrow key makes the zero below mean something: the keyboard must not leak into an axis
  // name it does not serve.
  input.key_event(Key::Up, true);
  input.begin_frame(frame);
  EXPECT_EQ(input.virtual_axis("Nitro"), 0.0f) << "the keyboard feeds only Horizontal and Vertical";
  // An axis needs no registration; the first value set under a new name creates it.
  input.set_virtual_axis("Nitro", 1, 0.5f);
  EXPECT_FLOAT_EQ(input.virtual_axis("Nitro"), 0.5f);
}

// Keys held together, and the value that virtual_axis and axis_raw must both report for them.
struct KeyboardAxisCase {
  std::vector<Key> held;
  float horizontal, vertical;
};

// Arrows and WASD are equivalent. Opposite keys cancel to 0, and two keys for the same direction
// still give 1, not 2.
TEST(VirtualAxis, KeyboardFeedsHorizontalAndVerticalLikeTheRawEngineAxes) {
  const KeyboardAxisCase cases[] = {
      {{Key::Right}, 1, 0},
      {{Key::D}, 1, 0},
      {{Key::Left}, -1, 0},
      {{Key::A}, -1, 0},
      {{Key::Up}, 0, 1},
      {{Key::W}, 0, 1},
      {{Key::Down}, 0, -1},
      {{Key::S}, 0, -1},
      {{Key::Right, Key::Left}, 0, 0},
      {{Key::Right, Key::D}, 1, 0},
      {{Key::W, Key::A}, -1, 1},
  };
  for (const KeyboardAxisCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.held));
    Input input;
    for (const Key key : c.held) input.key_event(key, true);
    input.begin_frame(frame);
    EXPECT_EQ(input.virtual_axis("Horizontal"), c.horizontal);
    EXPECT_EQ(input.virtual_axis("Vertical"), c.vertical);
    EXPECT_EQ(input.axis_raw("Horizontal"), c.horizontal);
    EXPECT_EQ(input.axis_raw("Vertical"), c.vertical);
  }
}

TEST(VirtualAxis, KeyboardAddsToTheOnScreenControls) {
  Input input;
  input.key_event(Key::Up, true);
  input.begin_frame(frame);
  input.set_virtual_axis("Vertical", 1, -1.0f);
  EXPECT_EQ(input.virtual_axis("Vertical"), 0.0f);
  input.set_virtual_axis("Vertical", 1, 0.5f);
  EXPECT_EQ(input.virtual_axis("Vertical"), 1.0f);
}

// --- engine axes ---

struct EngineAxisCase {
  const char* axis;
  Key key;
  // End value of the ramp, 1 or -1; its sign also scales the intermediate expectations.
  float full;
};

TEST(EngineAxis, SmoothedAxisClimbsAtThreePerSecondAndFallsBackTheSame) {
  const EngineAxisCase cases[] = {
      {"Horizontal", Key::Right, 1}, {"Horizontal", Key::A, -1}, {"Vertical", Key::W, 1},
      {"Vertical", Key::Down, -1},   {"Jump", Key::Space, 1},
  };
  for (const EngineAxisCase& c : cases) {
    SCOPED_TRACE(c.axis);
    Input input;
    input.key_event(c.key, true);
    input.begin_frame(frame);
    EXPECT_EQ(input.axis_raw(c.axis), c.full);
    EXPECT_FLOAT_EQ(input.axis(c.axis), c.full * 3 * frame);

    // With the frame above this makes 10 frames, and 10 * 0.05 = 0.5.
    run_frames(input, 9);  // 1/6 s
    EXPECT_NEAR(input.axis(c.axis), c.full * 0.5f, 1e-5);
    // 19 frames in all, about 0.95, so the ramp is one step short of the end.
    run_frames(input, 9);
    EXPECT_LT(std::abs(input.axis(c.axis)), 1.0f) << "not there before 1/3 s";
    // 22 frames, two more than the ramp needs, so that rounding cannot leave it short. The exact
    // comparison also shows that it stops at the end value.
    run_frames(input, 3);
    EXPECT_EQ(input.axis(c.axis), c.full);

    // The raw axis drops to 0 in the very frame of the release, while the smoothed one only takes
    // its first step back, from 1 to 0.95.
    input.key_event(c.key, false);
    input.begin_frame(frame);
    EXPECT_EQ(input.axis_raw(c.axis), 0.0f);
    EXPECT_FLOAT_EQ(input.axis(c.axis), c.full * (1 - 3 * frame));
    run_frames(input, 21);
    EXPECT_EQ(input.axis(c.axis), 0.0f);
  }
}

TEST(EngineAxis, ReversalSnapsThroughZero) {
  Input input;
  input.key_event(Key::Right, true);
  // Half a second, more than the third of a second the ramp needs, so the reversal starts from
  // exactly 1.
  run_frames(input, 30);
  ASSERT_EQ(input.axis("Horizontal"), 1.0f);
  input.key_event(Key::Right, false);
  input.key_event(Key::Left, true);
  input.begin_frame(frame);
  // The old value is dropped to 0 before the step is taken. Plain smoothing would give 1 - 0.05 =
  // 0.95 here instead of -0.05.
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), -3 * frame);
  EXPECT_EQ(input.axis_raw("Horizontal"), -1.0f);
}

// The flow is one way: keys feed the virtual axes, but on-screen values never reach axis or
// axis_raw.
TEST(EngineAxis, OnScreenControlsDoNotFeedEngineAxes) {
  Input input;
  input.set_virtual_axis("Horizontal", 1, 1.0f);
  input.begin_frame(frame);
  EXPECT_EQ(input.axis_raw("Horizontal"), 0.0f);
  EXPECT_EQ(input.axis("Horizontal"), 0.0f);
}

// Names must match exactly, including case and the space in "Mouse X". Right is held long enough
// for "Horizontal" to be at 1, so a loose match would show.
TEST(EngineAxis, UnknownNamesReadZero) {
  Input input;
  input.key_event(Key::Right, true);
  input.mouse_motion(10, 10);
  run_frames(input, 30);
  for (const char* name : {"Steer", "horizontal", "MouseX", ""}) {
    EXPECT_EQ(input.axis(name), 0.0f) << name;
    EXPECT_EQ(input.axis_raw(name), 0.0f) << name;
  }
}

// Motion events of a frame add up and are scaled by 0.1: (4 + 6) * 0.1 = 1 and (-1 - 1) * 0.1 =
// -0.2. axis and axis_raw agree because no ramp is applied, and a frame without motion reads 0
// immediately.
TEST(EngineAxis, MouseAxesAreTheFrameDeltaScaledUnsmoothed) {
  Input input;
  input.mouse_motion(4, -1);
  input.mouse_motion(6, -1);
  EXPECT_EQ(input.axis_raw("Mouse X"), 0.0f) << "motion waits for begin_frame";
  input.begin_frame(frame);
  for (const bool smoothed : {false, true}) {
    SCOPED_TRACE(smoothed ? "axis" : "axis_raw");
    EXPECT_FLOAT_EQ(smoothed ? input.axis("Mouse X") : input.axis_raw("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(smoothed ? input.axis("Mouse Y") : input.axis_raw("Mouse Y"), -0.2f);
  }
  input.begin_frame(frame);
  EXPECT_EQ(input.axis("Mouse X"), 0.0f);
  EXPECT_EQ(input.axis("Mouse Y"), 0.0f);
}

// --- input script ---

using ButtonCalls = std::vector<std::pair<std::string, bool>>;

// An absolute path built from the source directory, so the tests do not depend on the working
// directory.
std::string fixture(const std::string& name) {
  return std::string(BUSGAME_SOURCE_DIR) + "/tests/engine/fixtures/input/" + name;
}

// play takes the time since the start, not a step, and the script remembers which events it has
// already applied. An event is due once the time reaches its own: 0.49 applies nothing, 0.5 does.
TEST(InputScript, AppliesEachEventOnceWhenItsTimeComes) {
  InputScript script = InputScript::load(fixture("drive_and_brake.json"));
  Input input;
  ButtonCalls ui_calls;
  const auto ui = [&](const std::string& button, bool pressed) { ui_calls.emplace_back(button, pressed); };

  script.play(0.49f, input, ui);
  input.begin_frame(frame);
  EXPECT_EQ(input.virtual_axis("Vertical"), 0.0f);
  EXPECT_FALSE(input.key_held(Key::V));

  script.play(0.5f, input, ui);
  input.begin_frame(frame);
  EXPECT_EQ(input.virtual_axis("Vertical"), 1.0f);
  EXPECT_TRUE(input.key_down(Key::V));

  script.play(0.5f, input, ui);
  input.begin_frame(frame);
  EXPECT_FALSE(input.key_down(Key::V)) << "the key event is not applied twice";
  EXPECT_TRUE(ui_calls.empty());

  // Two plays within one frame; the key release they deliver is still seen by the single
  // begin_frame that follows.
  script.play(1.0f, input, ui);
  script.play(1.5f, input, ui);
  input.begin_frame(frame);
  EXPECT_THAT(ui_calls, ElementsAre(Pair("BrakeButton", true)));
  EXPECT_TRUE(input.key_up(Key::V));
  EXPECT_FALSE(script.finished());

  script.play(3.0f, input, ui);
  // No begin_frame is needed after the last play, because button calls and virtual axis values
  // take effect at once.
  EXPECT_THAT(ui_calls, ElementsAre(Pair("BrakeButton", true), Pair("BrakeButton", false)));
  EXPECT_EQ(input.virtual_axis("Vertical"), 0.0f);
  EXPECT_TRUE(script.finished());
}

TEST(InputScript, CatchingUpAppliesEveryDueEventInFileOrder) {
  InputScript script = InputScript::load(fixture("drive_and_brake.json"));
  Input input;
  // Stands in for another on-screen control. The script adds its own 1 to this, which gives 0.5,
  // and releasing the script's source brings back -0.5.
  input.set_virtual_axis("Vertical", 7, -0.5f);
  ButtonCalls ui_calls;
  // One jump over several events. The press and release of V land in the same frame, so both edges
  // are set although the key is no longer held.
  script.play(2.5f, input,
              [&](const std::string& button, bool pressed) { ui_calls.emplace_back(button, pressed); });
  input.begin_frame(frame);

  EXPECT_THAT(ui_calls, ElementsAre(Pair("BrakeButton", true), Pair("BrakeButton", false)));
  EXPECT_TRUE(input.key_down(Key::V));
  EXPECT_TRUE(input.key_up(Key::V));
  EXPECT_FALSE(input.key_held(Key::V));
  EXPECT_FLOAT_EQ(input.virtual_axis("Vertical"), 0.5f) << "the script feeds its own source";
  // The script writes under one fixed source id, so this call drops all its axis values. Another
  // feeder using the same id would lose its values too.
  input.release_all_virtual(InputScript::virtual_axis_source);
  EXPECT_FLOAT_EQ(input.virtual_axis("Vertical"), -0.5f);
  EXPECT_FALSE(script.finished());
}

struct BadScript {
  const char* name;
  const char* text;
  // A part of the message, searched for as a substring, so wording around it may change.
  const char* expected;
};

// The errors come from load, before anything is played. Events are numbered from 0 in the
// messages.
TEST(InputScript, BadFilesNameTheFileTheEventAndWhatWasExpected) {
  // The byte position counts from 1: in the first row the second comma is the 21st character.
  // Times are compared with the event just before, so 1.5 after 2 fails although it is later than
  // the first event, at 1.
  const BadScript cases[] = {
      {"malformed", R"({"events": [{"t": 1,, }]})", "malformed JSON at byte 21"},
      {"no_events", R"({"timeline": []})", "expected an object with an \"events\" array"},
      {"events_not_array", R"({"events": {}})", "expected an object with an \"events\" array"},
      {"event_not_object", R"({"events": [{"t": 0, "press": "A"}, 3]})",
       "event 1: expected an object, got number"},
      {"missing_t", R"({"events": [{"press": "A"}]})", "event 0: missing \"t\""},
      {"t_not_number", R"({"events": [{"t": "1", "press": "A"}]})",
       "event 0: \"t\" must be a number, got string"},
      {"negative_t", R"({"events": [{"t": -1, "press": "A"}]})", "event 0: \"t\" must not be negative"},
      {"decreasing_t",
       R"({"events": [{"t": 1, "press": "A"}, {"t": 2, "press": "B"}, {"t": 1.5, "release": "A"}]})",
       "event 2: times must be non-decreasing, got 1.5 after 2"},
      {"unknown_kind", R"({"events": [{"t": 1, "tap": "A"}]})", "event 0: unknown event kind"},
      {"two_kinds", R"({"events": [{"t": 1, "press": "A", "release": "A"}]})",
       "event 0: expected exactly one of"},
      {"unexpected_field", R"({"events": [{"t": 1, "press": "A", "value": 1}]})",
       "event 0: unexpected field \"value\" in a \"press\" event"},
      {"unknown_key", R"({"events": [{"t": 1, "key": "hyperspace", "down": true}]})",
       "event 0: unknown key name \"hyperspace\""},
      {"key_not_string", R"({"events": [{"t": 1, "key": 118, "down": true}]})",
       "event 0: \"key\" must be a string, got number"},
      {"down_missing", R"({"events": [{"t": 1, "key": "v"}]})", "event 0: missing \"down\""},
      {"down_not_bool", R"({"events": [{"t": 1, "key": "v", "down": 1}]})",
       "event 0: \"down\" must be a boolean, got number"},
      {"value_not_number", R"({"events": [{"t": 1, "axis": "Vertical", "value": "full"}]})",
       "event 0: \"value\" must be a number, got string"},
      {"axis_not_string", R"({"events": [{"t": 1, "axis": null, "value": 1}]})",
       "event 0: \"axis\" must be a string, got null"},
      {"button_not_string", R"({"events": [{"t": 1, "release": ["A"]}]})",
       "event 0: \"release\" must be a string, got array"},
  };
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "input_script_errors";
  std::filesystem::create_directories(dir);
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / (std::string(c.name) + ".json")).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load opens it.
    std::ofstream(path) << c.text;
    try {
      InputScript::load(path);
      // Reached only if load did not throw. The failure is not fatal, so the remaining rows still
      // run.
      ADD_FAILURE() << "loaded";
    } catch (const InputScriptError& error) {
      EXPECT_THAT(error.what(), HasSubstr(path + ": "));
      EXPECT_THAT(error.what(), HasSubstr(c.expected));
    }
  }
}

// A file that cannot be opened gives the same exception type and path prefix as one with bad
// content, so callers need a single handler.
TEST(InputScript, MissingFileNamesTheFile) {
  const std::string path = fixture("no_such_script.json");
  try {
    InputScript::load(path);
    ADD_FAILURE() << "loaded";
  } catch (const InputScriptError& error) {
    EXPECT_THAT(error.what(), HasSubstr(path + ": cannot open"));
  }
}

}  // namespace
}  // namespace engine
