#pragma once
#include "app/headless_runner.h"

#include <string>

namespace app {

// The headless report: "text" for people, "json" for tools and tests.
std::string format_report(const RunResult& result, const std::string& format);

}  // namespace app
