#pragma once
// The mixing state of the process: which sources play, from when, at what volume. The headless
// backend keeps only this state; a sound backend (SDL_mixer) plays it through an AudioOutput.
#include <cstdint>
#include <map>
#include <string>

#include "platform/assets.h"

namespace tb {

class Engine;

// A sound device: plays voices of clips.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Start(uint32_t voice, const AudioClip& clip, bool loop, float volume) = 0;
  virtual void Stop(uint32_t voice) = 0;
  virtual void SetVolume(uint32_t voice, float volume) = 0;
};

struct Voice {
  AudioClip clip;
  std::string source;  // path of the audio source's object
  bool loop = true;
  float volume = 1.0f;
  double startedAt = 0.0;
};

class AudioMixer {
 public:
  explicit AudioMixer(Engine& engine) : engine_(engine) {}
  uint32_t Start(const std::string& source, const AudioClip& clip, bool loop, float volume);
  void Stop(uint32_t voice);
  void SetVolume(uint32_t voice, float volume);
  const std::map<uint32_t, Voice>& Voices() const { return voices_; }
  // The voice that plays for the object at `path`, or nullptr.
  const Voice* Find(const std::string& sourcePath) const;
  void SetOutput(AudioOutput* output) { output_ = output; }

  static AudioMixer& Of(Engine& engine);

 private:
  Engine& engine_;
  std::map<uint32_t, Voice> voices_;
  uint32_t next_ = 1;
  AudioOutput* output_ = nullptr;
};

}  // namespace tb
