/*
 * Sends each log line first to the registered captures and then, if its level reaches the console
 * level, to stderr. A LogCapture registers its own address when built and removes it when
 * destroyed, so log() reaches just the captures alive at that moment. The console level has no
 * effect on what captures record.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> list;
  return list;
}
LogLevel console_level = LogLevel::info;
}  // namespace

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
  }
  return "?";
}

void set_console_level(LogLevel level) { console_level = level; }

void log(LogLevel level, std::string_view text) {
  for (LogCapture* capture : captures()) capture->records_.push_back({level, std::string(text)});
  if (level >= console_level) {
    // A string_view need not end in a zero byte, so %.*s prints by explicit length.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(level_name(level).size()),
                 level_name(level).data(), static_cast<int>(text.size()), text.data());
  }
}

LogCapture::LogCapture() { captures().push_back(this); }
LogCapture::~LogCapture() { std::erase(captures(), this); }

int LogCapture::count(LogLevel level) const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                        [&](const LogRecord& r) { return r.level == level; }));
}

int LogCapture::count_containing(std::string_view text) const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) {
    return r.text.find(text) != std::string::npos;
  }));
}

}  // namespace engine
