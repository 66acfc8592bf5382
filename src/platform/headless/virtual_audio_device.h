#pragma once
// The headless twin of a sound device: after each engine frame it renders the output frames of
// the wall time that passed (a frame of 1/60 s is 735 frames), exactly the samples a device's
// callback would have been asked for, and hands them to its sink (a WAV file).
#include <cstdint>
#include <functional>
#include <vector>

namespace tb {

class Engine;
class AudioRenderer;

class VirtualAudioDevice {
 public:
  using Sink = std::function<void(const int16_t* samples, int frames)>;
  // Starts the engine's mixer rendering on the engine's wall clock.
  VirtualAudioDevice(Engine& engine, Sink sink);
  // After each Frame(): renders up to the engine's wall time.
  void Pump();

 private:
  Engine& engine_;
  AudioRenderer& renderer_;
  Sink sink_;
  std::vector<int16_t> buffer_;
};

}  // namespace tb
