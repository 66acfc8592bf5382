/*
 * Keeps the mixer's table of voices and lets audio sources drive it. A source's Play gets a voice
 * id from the mixer and keeps it; Stop and SetVolume hand that id back. The mixer updates its
 * table whether or not an output is set, and forwards changes only when one is. The sources write
 * the trace lines themselves, after the mixer call.
 */
#include <algorithm>

#include "platform/engine.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/mixer.h"
#include "platform/media/tween.h"
#include "platform/ui/image.h"

namespace tb {

TB_REGISTER_COMPONENT(AudioSource);
TB_REGISTER_COMPONENT(Animator);

AudioMixer& AudioMixer::Of(Engine& engine) {
  return engine.Service<AudioMixer>([&engine] { return std::make_unique<AudioMixer>(engine); });
}

uint32_t AudioMixer::Start(const std::string& source, const AudioClip& clip, bool loop, float volume) {
  const uint32_t id = next_++;
  voices_[id] = Voice{clip, source, loop, volume, engine_.Now()};
  if (output_) output_->Start(id, clip, loop, volume);
  return id;
}

void AudioMixer::Stop(uint32_t voice) {
  // erase returns how many entries it removed, so an unknown or already stopped id never reaches
  // the output.
  if (voices_.erase(voice) && output_) output_->Stop(voice);
}

void AudioMixer::SetVolume(uint32_t voice, float volume) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.volume = volume;
  if (output_) output_->SetVolume(voice, volume);
}

const Voice* AudioMixer::Find(const std::string& sourcePath) const {
  // The map is ordered by id, so of several voices with the same source the earliest started is
  // found.
  for (const auto& [id, v] : voices_)
    if (v.source == sourcePath) return &v;
  return nullptr;
}

void AudioSource::Play() {
  // The old voice must end before voice_ is overwritten, or nothing could stop it any more. A
  // source without a clip therefore also ends up silent.
  Stop();
  if (!clip) return;
  AudioMixer& mixer = AudioMixer::Of(GetEngine());
  voice_ = mixer.Start(Object().Path(), clip, loop, volume);
  playing_ = true;
  startedAt_ = GetEngine().Now();
  Tracer& trace = GetEngine().Trace();
  if (trace.Active())
    trace.Write({{"audio", Object().Path()}, {"state", "playing"}, {"clip", clip->name}, {"volume", volume}});
}

void AudioSource::Stop() {
  if (!playing_) return;
  AudioMixer::Of(GetEngine()).Stop(voice_);
  playing_ = false;
  voice_ = 0;
  Tracer& trace = GetEngine().Trace();
  if (trace.Active()) trace.Write({{"audio", Object().Path()}, {"state", "stopped"}});
}

void AudioSource::SetVolume(float v) {
  // Clamping comes before the comparison, so asking for 1.5 at volume 1 changes and traces
  // nothing.
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == volume) return;
  volume = v;
  if (playing_) AudioMixer::Of(GetEngine()).SetVolume(voice_, volume);
  Tracer& trace = GetEngine().Trace();
  if (trace.Active()) trace.Write({{"audio", Object().Path()}, {"state", playing_ ? "playing" : "stopped"}, {"volume", volume}});
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void Animator::SetController(AnimationController c) {
  controller = std::move(c);
  time = 0.0;
  Step(0.0);
}

void Animator::OnEnable() {}
void Animator::OnDisable() {}
void Animator::Step(double) {}

void ColorTween(Image& image, Color to, double, Ease, std::function<void()> onComplete) {
  image.SetColor(to);
  // The callback runs inside this call, after the colour is set, so callers must be ready for it
  // before they call.
  if (onComplete) onComplete();
}

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (ease == Ease::Linear) return t;
  // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 1 - 0.5 * 0.5 / 2 =
  // 0.875.
  return t < 0.5f ? 2.0f * t * t : 1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f) / 2.0f;
}

size_t RunningTweens() { return 0; }

}  // namespace tb
