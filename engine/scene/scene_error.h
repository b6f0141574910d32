#pragma once
// What a bad scene, template or build file reports: "<file>:<line>: <json pointer>: <what was
// expected>". The JSON parser gives no lines for values, so the line is found from the pointer in
// the file's text.
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // An error about the value at `pointer` of a well-formed JSON text (or the nearest ancestor
  // that exists when the pointer names a missing key).
  static SceneError at(std::string_view file, std::string_view text, std::string_view pointer,
                       std::string_view what);
  // A text the JSON parser rejected; its message gives the line, column and explanation.
  static SceneError malformed(std::string_view file, std::string_view parser_message);
};

}  // namespace engine
