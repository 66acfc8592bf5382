#pragma once
// The audio thread's half of the mixer: the voices that sound, the band clock, the buses and the
// master limiter. The main thread reaches it only through commands, each carrying the output
// frame at which it takes effect; Render() takes no lock and allocates nothing, so a device
// callback can call it. A headless run calls it on the main thread, a frame's samples at a time.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/media/band_clock.h"

namespace tb {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

// One clip rendered at the output rate: interleaved stereo floats. Owned by the pattern bank,
// which keeps it for the life of the process, so voices refer to it by plain pointer.
struct ClipSamples {
  std::vector<float> samples;
  int64_t Frames() const { return static_cast<int64_t>(samples.size() / 2); }
};

// A recording of the finished mix, as 16-bit frames: the main thread allocates it and keeps it
// alive until `finished` is set; the audio thread fills it without allocating.
struct Take {
  explicit Take(int64_t maxFrames) : samples(static_cast<size_t>(maxFrames) * 2), capacity(maxFrames) {}
  std::vector<int16_t> samples;
  int64_t capacity;
  // Set by the audio thread: the output frame the take begins at (the band's next bar once it
  // was asked for), the frames kept so far, and whether it has ended (stopped or full).
  std::atomic<int64_t> from{-1};
  std::atomic<int64_t> written{0};
  std::atomic<bool> finished{false};
};

// A rendered sample as the 16-bit output carries it.
inline int16_t ToPcm(float sample) {
  return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

// Voices are summed per bus, each bus has its own level, and the buses meet at the master.
// Effects are the short feedback sounds: one-shots that play from their own beginning, never on
// the band clock.
enum class Bus : uint8_t { Music, Effects, kCount };

struct AudioCommand {
  enum class Kind : uint8_t { Start, Stop, Volume, Pause, Resume, BandRestart, TakeStart, TakeStop, BandHold, BandFree };
  Kind kind = Kind::Start;
  uint32_t voice = 0;
  int64_t at = 0;  // output frame; one already rendered takes effect at the next one
  const ClipSamples* clip = nullptr;
  float volume = 1.0f;
  bool loop = true;
  // Band voices read their position from the band clock and join with a fade.
  bool band = false;
  Bus bus = Bus::Music;
  int64_t barFrames = 0;  // BandRestart
  // BandHold: `voice` is the song the band waits for; once it has played out, the band comes back.
  Take* take = nullptr;   // TakeStart
};

// A fixed ring with one producer (the main thread) and one consumer (the audio thread).
template <class T, size_t N>
class SpscQueue {
 public:
  bool Push(const T& item) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t next = (tail + 1) % N;
    if (next == head_.load(std::memory_order_acquire)) return false;
    items_[tail] = item;
    tail_.store(next, std::memory_order_release);
    return true;
  }
  const T* Peek() const {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return nullptr;
    return &items_[head];
  }
  void Pop() { head_.store((head_.load(std::memory_order_relaxed) + 1) % N, std::memory_order_release); }

 private:
  std::array<T, N> items_{};
  std::atomic<size_t> head_{0};
  std::atomic<size_t> tail_{0};
};

class AudioRenderer {
 public:
  // A join, a stop, a volume change and a pause all ramp over this many frames (5.8 ms); a power
  // of two, so that a ramp from silence to full lands exactly on both.
  static constexpr int kFadeFrames = 256;
  // The limiter holds every sample at or under this level (-1 dBFS), so nothing clips.
  static constexpr float kCeiling = 0.891f;
  static constexpr int kMaxVoices = 64;

  AudioRenderer();
  AudioRenderer(const AudioRenderer&) = delete;
  AudioRenderer& operator=(const AudioRenderer&) = delete;

  // Main thread. False when the queue is full (the command is dropped).
  bool Post(const AudioCommand& command);

  // Consumer thread: the next `frames` frames of the mix, interleaved stereo.
  void Render(float* out, int frames);
  void Render(int16_t* out, int frames);

  // Frames rendered so far; readable from any thread.
  int64_t RenderedFrames() const { return rendered_.load(std::memory_order_acquire); }
  // Consumer thread (or after it stopped): the band clock and the voices that sound.
  const BandClock& Band() const { return band_; }
  int Sounding() const;
  // Voices that could not start because every slot was taken.
  int Dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Voice {
    uint32_t id = 0;  // 0: a free slot
    const ClipSamples* clip = nullptr;
    int64_t position = 0;  // frames into the clip, for voices off the band
    float gain = 0.0f;     // the level now, ramping towards `target`
    float target = 0.0f;
    bool loop = true;
    bool band = false;
    bool stopping = false;  // freed once its fade-out reaches silence
    Bus bus = Bus::Music;
    // A held band loop fades out and back in while the band clock runs on, so it returns in phase.
    float hold = 1.0f;
    float holdTarget = 1.0f;
  };
  static constexpr int kSpan = 256;

  void Apply(const AudioCommand& command);
  Voice* FindVoice(uint32_t id);
  void RenderSpan(float* out, int frames);
  void MixVoice(Voice& v, float* bus, int frames);
  void Limit(float* out, int frames);
  void Capture(const float* out, int64_t first, int frames);
  void EndTake();
  void HoldBand(bool held, uint32_t holder);

  SpscQueue<AudioCommand, 1024> queue_;
  std::array<Voice, kMaxVoices> voices_{};
  std::array<std::array<float, 2 * kSpan>, static_cast<size_t>(Bus::kCount)> buses_{};
  BandClock band_;
  Take* take_ = nullptr;
  bool bandHeld_ = false;
  uint32_t holder_ = 0;  // the voice the band is held for, 0: none named
  float master_ = 1.0f;  // pause ramp
  float masterTarget_ = 1.0f;
  float limiterGain_ = 1.0f;
  std::atomic<int64_t> rendered_{0};
  std::atomic<int> dropped_{0};
};

}  // namespace tb
