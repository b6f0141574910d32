/*
 * Turns a JSON timeline into a flat event list and replays it against a game clock. Loading
 * validates as it goes and throws InputScriptError at the first bad event, so a partly built
 * script is never returned. Playing moves a cursor forward through the list, which is why loading
 * insists on sorted times: the walk stops at the first event not yet due.
 */
#include "engine/input/input_script.h"

#include <array>
#include <fstream>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 4> event_kinds{"axis", "key", "press", "release"};

// Collects the context of a failure into one message: "<file>: event <i>: <what>".
struct ErrorContext {
  // Held by reference, so a context must not outlive the path passed to load.
  const std::string& path;
  std::size_t index;

  [[noreturn]] void fail(const std::string& what) const {
    throw InputScriptError(path + ": event " + std::to_string(index) + ": " + what);
  }

  // The type test arrives as a pointer to one of json's is_ predicates, so the getters below
  // differ only in predicate and wording. The returned reference points into event.
  const json& member(const json& event, const char* name, bool (json::*is_type)() const noexcept,
                     const char* type) const {
    const auto it = event.find(name);
    if (it == event.end()) fail(std::string("missing \"") + name + "\"");
    if (!((*it).*is_type)())
      fail(std::string("\"") + name + "\" must be " + type + ", got " + it->type_name());
    return *it;
  }
  float number(const json& event, const char* name) const {
    return member(event, name, &json::is_number, "a number").get<float>();
  }
  std::string string(const json& event, const char* name) const {
    return member(event, name, &json::is_string, "a string").get<std::string>();
  }
  bool boolean(const json& event, const char* name) const {
    return member(event, name, &json::is_boolean, "a boolean").get<bool>();
  }
};

// Goes on after the first match, so an event with both "key" and "press" fails instead of being
// read as a key event. The returned view refers to a string literal and stays valid after the
// event is gone.
std::string_view kind_of(const json& event, const ErrorContext& at) {
  std::string_view kind;
  for (const std::string_view candidate : event_kinds) {
    if (!event.contains(candidate)) continue;
    if (!kind.empty()) at.fail("expected exactly one of \"axis\", \"key\", \"press\", \"release\"");
    kind = candidate;
  }
  if (kind.empty()) at.fail("unknown event kind: expected one of \"axis\", \"key\", \"press\", \"release\"");
  return kind;
}

void reject_unexpected_fields(const json& event, std::string_view kind, const ErrorContext& at) {
  for (const auto& [name, value] : event.items()) {
    const bool expected = name == "t" || name == kind || (kind == "axis" && name == "value") ||
                          (kind == "key" && name == "down");
    if (!expected) at.fail("unexpected field \"" + name + "\" in a \"" + std::string(kind) + "\" event");
  }
}

json parse_file(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw InputScriptError(path + ": cannot open the file");
  try {
    return json::parse(file);
  } catch (const json::parse_error& error) {
    throw InputScriptError(path + ": malformed JSON at byte " + std::to_string(error.byte) + ": " +
                           error.what());
  }
}

}  // namespace

InputScript InputScript::load(const std::string& path) {
  const json root = parse_file(path);
  // The contains test has to come first, because operator[] on a const json requires the key to
  // exist.
  if (!root.is_object() || !root.contains("events") || !root["events"].is_array())
    throw InputScriptError(path + ": expected an object with an \"events\" array");

  InputScript script;
  float previous_time = 0;
  for (std::size_t index = 0; const json& event : root["events"]) {
    // The index is copied before it is incremented, so messages count events from 0.
    const ErrorContext at{path, index++};
    if (!event.is_object()) at.fail(std::string("expected an object, got ") + event.type_name());

    const float time = at.number(event, "t");
    if (time < 0) at.fail(fmt::format("\"t\" must not be negative, got {}", time));
    // Equal times pass: 0.5 after 0.5 is accepted, 0.4 after 0.5 is not.
    if (time < previous_time)
      at.fail(fmt::format("times must be non-decreasing, got {} after {}", time, previous_time));
    previous_time = time;

    const std::string_view kind = kind_of(event, at);
    // Runs before the values are read, so a misspelt "value" is reported under the name written in
    // the file, not as a missing field.
    reject_unexpected_fields(event, kind, at);
    if (kind == "axis") {
      script.events_.push_back({time, AxisEvent{at.string(event, "axis"), at.number(event, "value")}});
    } else if (kind == "key") {
      const std::string name = at.string(event, "key");
      const auto key = key_from_name(name);
      if (!key) at.fail("unknown key name \"" + name + "\"");
      script.events_.push_back({time, KeyEvent{*key, at.boolean(event, "down")}});
    } else {
      const bool pressed = kind == "press";
      script.events_.push_back({time, ButtonEvent{at.string(event, pressed ? "press" : "release"), pressed}});
    }
  }
  return script;
}

// The cursor persists between calls. With events at 0.5, 0.5 and 1.0, a call at 0.7 applies the
// first two and a call at 1.0 the third; a long frame catches up in one call.
void InputScript::play(float game_time, Input& input,
                       const std::function<void(const std::string& button, bool pressed)>& ui) {
  for (; next_ < events_.size() && events_[next_].time <= game_time; ++next_) {
    const auto& action = events_[next_].action;
    if (const auto* axis = std::get_if<AxisEvent>(&action)) {
      input.set_virtual_axis(axis->axis, virtual_axis_source, axis->value);
    } else if (const auto* key = std::get_if<KeyEvent>(&action)) {
      input.key_event(key->key, key->down);
    } else {
      const auto& button = std::get<ButtonEvent>(action);
      ui(button.button, button.pressed);
    }
  }
}

}  // namespace engine
