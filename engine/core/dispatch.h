#pragma once
// The failure convention: a callback that dereferences an empty reference (or reads a checked list
// out of range) ends there; the steps before stay done, one error is logged, and the caller goes on
// with the next call.
#include "engine/core/log.h"
#include "engine/core/ref.h"

#include <exception>
#include <string_view>

namespace engine {

void report_callback_failure(std::string_view component, std::string_view callback,
                             std::exception_ptr failure);

template <class F>
bool guarded_call(std::string_view component, std::string_view callback, F&& body) {
  try {
    body();
    return true;
  } catch (...) {
    report_callback_failure(component, callback, std::current_exception());
    return false;
  }
}

}  // namespace engine
