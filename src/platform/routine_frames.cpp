// The pool behind routine frames: freed frames are kept by size, in steps of 64 bytes, and handed
// out again. Each thread keeps its own blocks (routines run on their engine's thread).
#include <array>
#include <new>
#include <utility>

#include "platform/routine.h"

namespace tb {

namespace {

constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB; larger ones go to the heap directly
// Enough for every routine of a busy scene; what a burst frees beyond this goes back to the heap.
constexpr std::size_t kKeepPerClass = 1024;

// Address sanitising wants to see each frame freed, to catch a resumption after its end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Set once this thread's pool is gone (at thread exit): frames freed later go straight back.
thread_local bool tPoolGone = false;

struct FreeBlock {
  FreeBlock* next;
};

class FramePool {
 public:
  ~FramePool() {
    for (FreeBlock*& head : heads_)
      while (head) ::operator delete(std::exchange(head, head->next));
    tPoolGone = true;
  }
  void* Take(std::size_t size) {
    const std::size_t c = Class(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = heads_[c]) {
      heads_[c] = b->next;
      --counts_[c];
      return b;
    }
    return ::operator new((c + 1) * kStep);
  }
  void Give(void* frame, std::size_t size) noexcept {
    const std::size_t c = Class(size);
    if (c >= kClasses || counts_[c] >= kKeepPerClass) {
      ::operator delete(frame);
      return;
    }
    heads_[c] = new (frame) FreeBlock{heads_[c]};
    ++counts_[c];
  }

 private:
  static std::size_t Class(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
  std::array<FreeBlock*, kClasses> heads_{};
  std::array<std::size_t, kClasses> counts_{};
};

FramePool& Pool() {
  thread_local FramePool pool;
  return pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  if (!kPooled || tPoolGone) return ::operator new(size);
  return Pool().Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (!kPooled || tPoolGone) {
    ::operator delete(frame);
    return;
  }
  Pool().Give(frame, size);
}

}  // namespace tb
