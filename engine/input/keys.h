#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Key codes. Scene files store them as plain integers, so the values are fixed:
// letters are their lower-case ASCII code, digits their ASCII digit.
enum class Key : int {
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Digit0 = '0', Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Up = 273,
  Down = 274,
  Right = 275,
  Left = 276,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
};

// Names as written in input scripts: "v", "7", "space", "left shift", "up", "f3".
// Matching ignores case.
std::optional<Key> key_from_name(std::string_view name);

// The name key_from_name accepts for the key; empty for a code without a name.
std::string_view key_name(Key key);

}  // namespace engine
