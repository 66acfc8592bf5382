/*
 * Where the header is absent, supplies the names that the compiler looks up in std when it builds
 * a coroutine. The traits lead from a return type to its promise, handles wrap the address of the
 * coroutine's frame, and the two awaiters answer whether to suspend. Handles own nothing: copies
 * share one frame, and destroy() on one leaves the others dangling.
 */
#pragma once
// <coroutine> where the standard library has it; otherwise (the web toolchain's libc++ 13 ships
// only the experimental header) the few standard names the engine uses, over clang's built-ins.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>
#include <memory>

namespace std {

template <class R, class... Args>
struct coroutine_traits {
  using promise_type = typename R::promise_type;
};

template <class Promise = void>
struct coroutine_handle;

template <>
struct coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static constexpr coroutine_handle from_address(void* addr) noexcept {
    coroutine_handle h;
    h.ptr_ = addr;
    return h;
  }
  constexpr void* address() const noexcept { return ptr_; }
  constexpr explicit operator bool() const noexcept { return ptr_ != nullptr; }
  // As with resume() and destroy(), the handle must be non-null and its coroutine suspended.
  bool done() const { return __builtin_coro_done(ptr_); }
  void operator()() const { resume(); }
  void resume() const { __builtin_coro_resume(ptr_); }
  void destroy() const { __builtin_coro_destroy(ptr_); }

 protected:
  void* ptr_ = nullptr;
};

template <class Promise>
struct coroutine_handle : coroutine_handle<> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_promise(Promise& p) noexcept {
    coroutine_handle h;
    // `true` goes from promise to frame, and promise() passes `false` for the way back. Both must
    // give the same alignment, as the distance depends on it.
    h.ptr_ = __builtin_coro_promise(std::addressof(p), alignof(Promise), true);
    return h;
  }
  // Hides the base version, whose result would have no promise().
  static constexpr coroutine_handle from_address(void* addr) noexcept {
    coroutine_handle h;
    h.ptr_ = addr;
    return h;
  }
  Promise& promise() const { return *static_cast<Promise*>(__builtin_coro_promise(ptr_, alignof(Promise), false)); }
};

// Typed handles convert to the base, so this compares them too, by frame address.
constexpr bool operator==(coroutine_handle<> a, coroutine_handle<> b) noexcept { return a.address() == b.address(); }

struct suspend_never {
  constexpr bool await_ready() const noexcept { return true; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

struct suspend_always {
  constexpr bool await_ready() const noexcept { return false; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

}  // namespace std
#endif
