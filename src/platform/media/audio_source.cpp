#include "platform/media/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/media/mixer.h"

namespace tb {

TB_REGISTER_COMPONENT(AudioSource);

namespace {
float ClampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

AudioSource::~AudioSource() {
  // A source deleted without being deactivated first must not leave its voice sounding.
  if (!playing_) return;
  if (AudioMixer* mixer = GetEngine().FindService<AudioMixer>()) mixer->Stop(voice_);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) return;
  AudioMixer& mixer = AudioMixer::Of(GetEngine());
  // A restart is traced as one start, not as a stop and a start.
  if (playing_) mixer.Stop(voice_, /*trace=*/!clip);
  playing_ = false;
  voice_ = 0;
  if (!clip) return;
  volume = ClampVolume(volume);
  voice_ = mixer.Start(Object().Path(), clip, loop, volume, band);
  playing_ = true;
  startedAt_ = GetEngine().Now();
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  AudioMixer::Of(GetEngine()).Stop(voice_);
  voice_ = 0;
}

void AudioSource::SetVolume(float v) {
  v = ClampVolume(v);
  if (v == volume) return;
  volume = v;
  AudioMixer& mixer = AudioMixer::Of(GetEngine());
  if (IsPlaying())
    mixer.SetVolume(voice_, volume);
  else
    mixer.TraceState(Object().Path(), "stopped", clip, volume);
}

bool AudioSource::IsPlaying() const {
  if (!playing_) return false;
  const AudioMixer* mixer = GetEngine().FindService<AudioMixer>();
  return mixer && mixer->IsPlaying(voice_);
}

// A switched-off source is created with its scene too: its clip is ready before it first plays.
void AudioSource::Awake() { AudioMixer::Of(GetEngine()).Prepare(clip, band); }

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace tb
