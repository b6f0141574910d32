/*
 * Turns an exception caught around a callback into one logged error naming the component and the
 * callback.
 */
#include "engine/core/dispatch.h"

#include <stdexcept>

namespace engine {

void report_callback_failure(std::string_view component, std::string_view callback,
                             std::exception_ptr failure) {
  // Rethrowing recovers the exception's type; the pointer must not be null. The first matching
  // handler wins, so specific types come before std::exception.
  try {
    std::rethrow_exception(failure);
  } catch (const NullReference& e) {
    log_error("null reference: {} in {}.{}", e.what(), component, callback);
  } catch (const IndexOutOfRange& e) {
    log_error("index out of range: {} in {}.{}", e.what(), component, callback);
  } catch (const std::exception& e) {
    log_error("exception: {} in {}.{}", e.what(), component, callback);
  } catch (...) {
    log_error("unknown exception in {}.{}", component, callback);
  }
}

}  // namespace engine
