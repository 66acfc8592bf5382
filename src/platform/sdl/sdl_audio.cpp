#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace tb::sdl {

namespace {

constexpr int kSampleRate = 44100;
// The buffer asked for first, and the one asked for when the device will not give it.
constexpr int kBufferFrames = 256;
constexpr int kFallbackFrames = 512;

int16_t Pcm(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

// The sound device, pull-style: SDL asks for each buffer on its audio thread and the mix callback
// (the band's renderer) fills it, so nothing waits on the main thread. Voices are not played
// here: the mix renders them.
class DeviceOutput final : public AudioOutput {
 public:
  DeviceOutput() = default;
  ~DeviceOutput() override {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  DeviceOutput(const DeviceOutput&) = delete;
  DeviceOutput& operator=(const DeviceOutput&) = delete;

  // Opens the default device with a buffer of `frames`; false when it cannot, or when it grants
  // more than the fallback size.
  bool Open(int frames) {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(frames);
    want.callback = &DeviceOutput::Pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts rate, format and channels when the device differs; the buffer is the
    // device's own, so the size reported is the size granted.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) return false;
    if (have.samples > kFallbackFrames) {
      SDL_CloseAudioDevice(device_);
      device_ = 0;
      return false;
    }
    granted_ = have.samples;
    // The callback runs only once the device is unpaused: its buffer is ready before.
    scratch_.assign(2 * static_cast<size_t>(granted_), 0.0f);
    return true;
  }
  int Granted() const { return granted_; }
  void Begin() { SDL_PauseAudioDevice(device_, 0); }

  void Start(uint32_t, const AudioClip&, bool, float) override {}
  void Stop(uint32_t) override {}
  void SetVolume(uint32_t, float) override {}

  bool SetMixCallback(MixCallback mix) override {
    // The device is locked while the callback changes, so the old one has finished on return.
    SDL_LockAudioDevice(device_);
    mix_ = std::move(mix);
    SDL_UnlockAudioDevice(device_);
    return true;
  }
  bool SetListener(Listener listener) override {
    SDL_LockAudioDevice(device_);
    listener_ = std::move(listener);
    SDL_UnlockAudioDevice(device_);
    return true;
  }
  int SampleRate() const override { return kSampleRate; }

 private:
  static void Pull(void* self, Uint8* stream, int bytes) {
    auto& out = *static_cast<DeviceOutput*>(self);
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int frames = bytes / static_cast<int>(2 * sizeof(int16_t));
    for (int done = 0; done < frames;) {
      const int n = std::min(frames - done, out.granted_);
      std::fill(out.scratch_.begin(), out.scratch_.begin() + 2 * n, 0.0f);
      if (out.mix_) out.mix_(out.scratch_.data(), n);
      for (int i = 0; i < 2 * n; ++i) samples[2 * done + i] = Pcm(out.scratch_[static_cast<size_t>(i)]);
      done += n;
    }
    if (out.listener_) out.listener_(samples, frames);
  }

  SDL_AudioDeviceID device_ = 0;
  int granted_ = 0;
  std::vector<float> scratch_;
  MixCallback mix_;
  Listener listener_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenAudio(Engine& engine) {
  auto silent = [&engine] {
    engine.Log().Warning(std::string("no audio device (") + SDL_GetError() + "); the game runs silent");
    return std::make_unique<NullAudioOutput>();
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent();
  auto out = std::make_unique<DeviceOutput>();
  if (!out->Open(kBufferFrames) && !out->Open(kFallbackFrames)) return silent();
  std::string granted = "audio device: " + std::to_string(kSampleRate) + " Hz, " + std::to_string(out->Granted()) + "-frame buffer";
  if (out->Granted() > kBufferFrames) granted += " (" + std::to_string(kBufferFrames) + " frames were not granted)";
  engine.Log().Info(granted);
  out->Begin();
  return out;
}

}  // namespace tb::sdl
