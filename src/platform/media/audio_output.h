#pragma once
// A sound device, as the mixer sees it: voices of clips started, stopped and turned up or down,
// and optionally a mix callback that the device pulls samples from on its own thread. The silent
// twin stands in when there is no device; the SDL one pulls the band's mix and plays nothing else.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/assets.h"

namespace tb {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Start(uint32_t voice, const AudioClip& clip, bool loop, float volume) = 0;
  virtual void Stop(uint32_t voice) = 0;
  virtual void SetVolume(uint32_t voice, float volume) = 0;

  // Fills `frames` stereo frames of interleaved samples in [-1, 1], handed over zeroed. It runs
  // on the device's thread, so it must not touch the engine.
  using MixCallback = std::function<void(float* stereo, int frames)>;
  // Installs a pull-style mix, heard together with the voices; an empty function removes it.
  // Once this returns, the previous callback is no longer running. False when the output cannot.
  virtual bool SetMixCallback(MixCallback /*mix*/) { return false; }
  // Frames a second the device plays (what a mix callback's frames are counted in).
  virtual int SampleRate() const { return 0; }

  // Sees every buffer exactly as the device is given it (16-bit stereo), on the device's thread,
  // after the mix filled it. False when the output has no device to watch.
  using Listener = std::function<void(const int16_t* stereo, int frames)>;
  virtual bool SetListener(Listener /*listener*/) { return false; }
};

// No sound device: every voice is silent. A mix callback is kept and called only by Pull, which
// lets a test play the part of the device.
class NullAudioOutput final : public AudioOutput {
 public:
  explicit NullAudioOutput(int sampleRate = 44100) : sampleRate_(sampleRate) {}
  void Start(uint32_t, const AudioClip&, bool, float) override {}
  void Stop(uint32_t) override {}
  void SetVolume(uint32_t, float) override {}
  bool SetMixCallback(MixCallback mix) override {
    std::lock_guard lock(mutex_);
    mix_ = std::move(mix);
    return true;
  }
  int SampleRate() const override { return sampleRate_; }
  // Asks the mix callback for `frames` stereo frames, as a device would; silence without one.
  std::vector<float> Pull(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    if (mix_ && frames > 0) mix_(out.data(), frames);
    return out;
  }

 private:
  int sampleRate_;
  std::mutex mutex_;
  MixCallback mix_;
};

}  // namespace tb
