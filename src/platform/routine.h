#pragma once
// Timed routines: C++20 coroutines owned by a component. A routine runs at once up to its first
// wait; Wait(s) resumes it at its deadline (drift-free: the clock reads the deadline on resume);
// Wait(0) resumes it on the next frame. Routines end when their object is deactivated or destroyed.
#include "platform/compat/coroutine.h"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace tb {

class Routine {
 public:
  struct promise_type {
    uint32_t slot = 0;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    // Coroutine frames come from a pool of recycled blocks, so that starting a routine in a
    // steady frame (a timer that starts the next one) does not reach the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Awaitable returned by Wait(seconds).
struct WaitAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Awaitable returned by WaitUntil(condition): polled once a frame until the condition holds.
struct WaitUntilAwaiter {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(double seconds) { return WaitAwaiter{seconds}; }
inline WaitUntilAwaiter WaitUntil(std::function<bool()> condition) { return WaitUntilAwaiter{std::move(condition)}; }

}  // namespace tb
