#pragma once
// Timed routines as C++20 coroutines. A routine is a member function returning Routine that
// co_awaits wait_seconds(s), next_frame() or next_fixed_step(). The scheduler resumes it in the
// frame loop; a NullReference inside a segment ends the routine with one logged error.
#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind { none, seconds, frame, fixed_step };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::none;
    double wait_seconds = 0.0;
    std::exception_ptr failure;

    Routine get_return_object() { return Routine(handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }
  };
  using handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  handle handle_;
};

struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle h) const noexcept {
    h.promise().wait = kind;
    h.promise().wait_seconds = seconds;
  }
  void await_resume() const noexcept {}
};

// Waits this many seconds of game time; resumes in the first frame at or after the due time.
inline WaitAwaiter wait_seconds(double seconds) { return {WaitKind::seconds, seconds}; }
inline WaitAwaiter next_frame() { return {WaitKind::frame, 0.0}; }
inline WaitAwaiter next_fixed_step() { return {WaitKind::fixed_step, 0.0}; }

}  // namespace engine
