#pragma once
// The engine log: one stream of levelled lines, printed to stderr and visible to tests through LogCapture.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { debug, info, warning, error };

std::string_view level_name(LogLevel level);

void log(LogLevel level, std::string_view text);

// Lines below this level are dropped from stderr (captures still see everything). Default: info.
void set_console_level(LogLevel level);

template <class... Args>
void log_debug(fmt::format_string<Args...> f, Args&&... args) {
  log(LogLevel::debug, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void log_info(fmt::format_string<Args...> f, Args&&... args) {
  log(LogLevel::info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void log_warning(fmt::format_string<Args...> f, Args&&... args) {
  log(LogLevel::warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void log_error(fmt::format_string<Args...> f, Args&&... args) {
  log(LogLevel::error, fmt::format(f, std::forward<Args>(args)...));
}

struct LogRecord {
  LogLevel level;
  std::string text;
};

// Collects every line logged while it lives (captures nest; each sees all lines).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& records() const { return records_; }
  int count(LogLevel level) const;
  int count_containing(std::string_view text) const;
  bool contains(std::string_view text) const { return count_containing(text) > 0; }
  void clear() { records_.clear(); }

 private:
  friend void log(LogLevel, std::string_view);
  std::vector<LogRecord> records_;
};

}  // namespace engine
