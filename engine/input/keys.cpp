/*
 * Translates between key codes and script names in both directions over the same data: a string of
 * single characters for letters and digits, and a table for the other keys. Because the data is
 * shared, a name added to the table works both ways.
 */
#include "engine/input/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

struct NamedKey {
  Key key;
  std::string_view name;
};

constexpr std::array<NamedKey, 25> named_keys{{
    {Key::Backspace, "backspace"},
    {Key::Tab, "tab"},
    {Key::Return, "return"},
    {Key::Escape, "escape"},
    {Key::Space, "space"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::Right, "right"},
    {Key::Left, "left"},
    {Key::F1, "f1"},
    {Key::F2, "f2"},
    {Key::F3, "f3"},
    {Key::F4, "f4"},
    {Key::F5, "f5"},
    {Key::F6, "f6"},
    {Key::F7, "f7"},
    {Key::F8, "f8"},
    {Key::F9, "f9"},
    {Key::F10, "f10"},
    {Key::F11, "f11"},
    {Key::F12, "f12"},
    {Key::RightShift, "right shift"},
    {Key::LeftShift, "left shift"},
    {Key::RightControl, "right ctrl"},
    {Key::LeftControl, "left ctrl"},
}};

// Letters and digits are named by their own character; the view into this
// string gives key_name static storage for them.
constexpr std::string_view single_characters = "abcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
  std::string lower(name);
  // Taken as unsigned char because tolower is undefined for negative values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.size() == 1 && single_characters.find(lower[0]) != std::string_view::npos)
    return static_cast<Key>(lower[0]);
  for (const NamedKey& named : named_keys)
    if (named.name == lower) return named.key;
  return std::nullopt;
}

std::string_view key_name(Key key) {
  const int code = static_cast<int>(key);
  // Without this range check the cast to char could fold a larger code onto a digit: RightControl,
  // 305, would become 49, which is '1'.
  if (code > 0 && code < 128) {
    const auto at = single_characters.find(static_cast<char>(code));
    if (at != std::string_view::npos) return single_characters.substr(at, 1);
  }
  for (const NamedKey& named : named_keys)
    if (named.key == key) return named.name;
  return {};
}

}  // namespace engine
