#pragma once
// Plays a clip. Enabling the component starts the clip from its beginning when `playOnAwake` is
// set; disabling it silences it. Volume runs from 0 (silent) to 1 (full).
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class AudioSource : public Component {
 public:
  AudioClip clip;
  bool loop = true;
  bool playOnAwake = true;
  float volume = 1.0f;

  void Play();
  void Stop();
  void SetVolume(float v);
  float Volume() const { return volume; }
  bool IsPlaying() const { return playing_; }
  // Game time at which the current play started.
  double StartedAt() const { return startedAt_; }

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("volume", &AudioSource::volume)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
  }

 private:
  bool playing_ = false;
  double startedAt_ = 0.0;
  uint32_t voice_ = 0;
};

}  // namespace tb
