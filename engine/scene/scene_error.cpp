/*
 * Builds the text of scene errors from a pointer into JSON that parsed, or from the message of a
 * parser that gave up. For a pointer, the whole text is scanned again to note the line of each
 * value. That scan checks almost nothing, so the text must already have parsed.
 */
#include "engine/scene/scene_error.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <map>

namespace engine {
namespace {

using Pointer = nlohmann::json::json_pointer;

// One scan of a well-formed JSON text noting the line where every value starts, by pointer.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text) : text_(text) { value(Pointer()); }

  // Drops the last segment until a known pointer is left: when /objects/2/id is missing, the line
  // of /objects/2 is returned.
  int line_of(std::string pointer) const {
    for (;;) {
      if (auto it = lines_.find(pointer); it != lines_.end()) return it->second;
      if (pointer.empty()) return 1;
      pointer.erase(pointer.rfind('/'));
    }
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }

  void skip_space() {
    // Lines are counted only between tokens, which is enough because a JSON string cannot hold a
    // raw newline.
    for (; !at_end() && std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos; ++pos_)
      if (text_[pos_] == '\n') ++line_;
  }

  // The decoded content of the string token at the cursor.
  std::string string_token() {
    // A backslash and the character after it are stepped over together, so an escaped quote does
    // not end the token.
    std::size_t start = pos_++;
    while (!at_end() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    ++pos_;
    std::string_view token = text_.substr(start, std::min(pos_, text_.size()) - start);
    if (token.find('\\') == std::string_view::npos) return std::string(token.substr(1, token.size() - 2));
    // Escapes are decoded because pointers from the parsed document carry decoded keys.
    return nlohmann::json::parse(token).get<std::string>();
  }

  void value(const Pointer& at) {
    skip_space();
    // Noted after the space is skipped, so a value below its key gets its own line.
    lines_.emplace(at.to_string(), line_);
    const char c = peek();
    if (c == '{' || c == '[') {
      ++pos_;
      for (std::size_t index = 0;; ++index) {
        skip_space();
        if (at_end() || peek() == '}' || peek() == ']') break;
        if (c == '{') {
          std::string key = string_token();
          skip_space();
          ++pos_;  // ':'
          value(at / key);
        } else {
          value(at / index);
        }
        skip_space();
        if (peek() == ',') ++pos_;
      }
      ++pos_;
    } else if (c == '"') {
      string_token();
    } else {
      while (!at_end() && std::string_view(",]} \t\r\n").find(text_[pos_]) == std::string_view::npos) ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::map<std::string, int> lines_;
};

}  // namespace

SceneError SceneError::at(std::string_view file, std::string_view text, std::string_view pointer,
                          std::string_view what) {
  const int line = LineIndex(text).line_of(std::string(pointer));
  return SceneError(fmt::format("{}:{}: {}: {}", file, line, pointer.empty() ? "/" : pointer, what));
}

SceneError SceneError::malformed(std::string_view file, std::string_view parser_message) {
  // The parser writes "... parse error at line L, column C: explanation".
  auto number_after = [&](std::string_view label) {
    int value = 0;
    if (auto at = parser_message.find(label); at != std::string_view::npos)
      std::from_chars(parser_message.data() + at + label.size(), parser_message.data() + parser_message.size(), value);
    return value;
  };
  const std::size_t colon = parser_message.find(": ", parser_message.find(", column "));
  std::string_view why = colon == std::string_view::npos ? parser_message : parser_message.substr(colon + 2);
  return SceneError(fmt::format("{}:{}: /: malformed JSON at column {}: {}", file, number_after(" at line "),
                                number_after(", column "), why));
}

}  // namespace engine
