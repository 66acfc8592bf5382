#pragma once
// The mixing state of the process: which sources play, from when, at what volume. The headless
// backend keeps only this state; a sound device plays it through an AudioOutput.
// Every change is written to the trace as an `audio` line.
#include <cstdint>
#include <map>
#include <string>

#include "platform/assets.h"
#include "platform/media/audio_output.h"
#include "platform/engine.h"

namespace tb {

class Engine;

struct Voice {
  AudioClip clip;
  std::string source;  // path of the audio source's object
  bool loop = true;
  float volume = 1.0f;
  double startedAt = 0.0;
};

// Lives as long as the process (an engine service); in step 4 it ends one-shot voices whose
// clip has played through.
class AudioMixer : public FrameSystem {
 public:
  explicit AudioMixer(Engine& engine);
  ~AudioMixer() override;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  uint32_t Start(const std::string& source, const AudioClip& clip, bool loop, float volume);
  // `trace` is false when the voice is replaced at once (a restart), which is traced as a start.
  void Stop(uint32_t voice, bool trace = true);
  void SetVolume(uint32_t voice, float volume);
  bool IsPlaying(uint32_t voice) const { return voices_.count(voice) != 0; }
  const std::map<uint32_t, Voice>& Voices() const { return voices_; }
  // The voice that plays for the object at `path`, or nullptr.
  const Voice* Find(const std::string& sourcePath) const;
  // Seconds into the clip that `voice` has reached (wrapping for loops); 0 for no voice.
  double Position(uint32_t voice) const;
  void SetOutput(AudioOutput* output) { output_ = output; }
  AudioOutput* Output() const { return output_; }

  // Writes one `audio` trace line: path, state, clip and volume.
  void TraceState(const std::string& source, const char* state, const AudioClip& clip, float volume);

  void Advance(double dt, double wallDt) override;

  static AudioMixer& Of(Engine& engine);

 private:
  Engine& engine_;
  std::map<uint32_t, Voice> voices_;
  uint32_t next_ = 1;
  AudioOutput* output_ = nullptr;
};

}  // namespace tb
