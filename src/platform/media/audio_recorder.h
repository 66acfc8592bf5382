#pragma once
// Carries what a sound device is given from its audio thread to the main thread, which writes it
// to a file: the device thread pushes into a fixed ring, the main thread drains it once a frame.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace tb {

class AudioRecorder {
 public:
  using Sink = std::function<void(const int16_t* stereo, int64_t frames)>;
  // Holds `seconds` of stereo frames at `rate`: the main thread may stall that long.
  AudioRecorder(int rate, double seconds) : ring_(2 * static_cast<size_t>(rate * seconds)) {}

  // Device thread.
  void Push(const int16_t* stereo, int frames) {
    const size_t at = written_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < 2 * static_cast<size_t>(frames); ++i) ring_[(at + i) % ring_.size()] = stereo[i];
    written_.store(at + 2 * static_cast<size_t>(frames), std::memory_order_release);
  }
  // Main thread: hands everything pushed since the last call to `sink`; false when samples were
  // lost because the ring overflowed.
  bool Drain(const Sink& sink) {
    const size_t written = written_.load(std::memory_order_acquire);
    bool whole = true;
    if (written - read_ > ring_.size()) {
      read_ = written - ring_.size();
      whole = false;
    }
    while (read_ < written) {
      const size_t from = read_ % ring_.size();
      const size_t n = std::min(written - read_, ring_.size() - from);
      sink(&ring_[from], static_cast<int64_t>(n / 2));
      read_ += n;
    }
    return whole;
  }

 private:
  std::vector<int16_t> ring_;
  std::atomic<size_t> written_{0};
  size_t read_ = 0;
};

}  // namespace tb
