#pragma once
// Plays a clip. Enabling the component starts the clip from its beginning when `playOnAwake` is
// set; disabling it silences it. Volume runs from 0 (silent) to 1 (full). A source marked `band`
// plays a beat loop of the scene's band: it starts at the part of its loop that the band clock
// has reached, so all of them stay in time however late each one joins.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class AudioSource : public Component {
 public:
  AudioClip clip;
  bool loop = true;
  bool playOnAwake = true;
  float volume = 1.0f;
  bool band = false;

  ~AudioSource() override;

  // Starts the clip from its beginning, also when it already plays. A source that is switched
  // off or whose object is inactive stays silent.
  void Play();
  void Stop();
  // Clamped to 0..1; takes effect at once on a playing voice.
  void SetVolume(float v);
  float Volume() const { return volume; }
  // False again once a clip that does not loop has played through.
  bool IsPlaying() const;
  // Game time at which the current play started.
  double StartedAt() const { return startedAt_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("volume", &AudioSource::volume)
        .Field("band", &AudioSource::band)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
  }

 private:
  bool playing_ = false;
  double startedAt_ = 0.0;
  uint32_t voice_ = 0;
};

}  // namespace tb
