#include "platform/media/mixer.h"

#include <cmath>

namespace tb {

AudioMixer::AudioMixer(Engine& engine) : engine_(engine) { engine_.AddSystem(this); }

AudioMixer::~AudioMixer() {
  if (output_)
    for (const auto& [id, v] : voices_) output_->Stop(id);
  engine_.RemoveSystem(this);
}

AudioMixer& AudioMixer::Of(Engine& engine) {
  return engine.Service<AudioMixer>([&engine] { return std::make_unique<AudioMixer>(engine); });
}

void AudioMixer::TraceState(const std::string& source, const char* state, const AudioClip& clip, float volume) {
  Tracer& trace = engine_.Trace();
  if (!trace.Active()) return;
  // Three decimals: a float volume such as 0.3 would otherwise read 0.30000001192092896.
  const double shown = std::round(static_cast<double>(volume) * 1000.0) / 1000.0;
  trace.Write({{"audio", source},
               {"state", state},
               {"clip", clip ? nlohmann::json(clip->name) : nlohmann::json(nullptr)},
               {"volume", shown}});
}

uint32_t AudioMixer::Start(const std::string& source, const AudioClip& clip, bool loop, float volume) {
  const uint32_t id = next_++;
  voices_[id] = Voice{clip, source, loop, volume, engine_.Now()};
  if (output_) output_->Start(id, clip, loop, volume);
  TraceState(source, "playing", clip, volume);
  return id;
}

void AudioMixer::Stop(uint32_t voice, bool trace) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  const Voice v = std::move(it->second);
  voices_.erase(it);
  if (output_) output_->Stop(voice);
  if (trace) TraceState(v.source, "stopped", v.clip, v.volume);
}

void AudioMixer::SetVolume(uint32_t voice, float volume) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.volume == volume) return;
  it->second.volume = volume;
  if (output_) output_->SetVolume(voice, volume);
  TraceState(it->second.source, "playing", it->second.clip, volume);
}

const Voice* AudioMixer::Find(const std::string& sourcePath) const {
  for (const auto& [id, v] : voices_)
    if (v.source == sourcePath) return &v;
  return nullptr;
}

double AudioMixer::Position(uint32_t voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return 0.0;
  const double elapsed = engine_.Now() - it->second.startedAt;
  const double length = it->second.clip ? it->second.clip->seconds : 0.0;
  if (length <= 0.0) return elapsed;
  return it->second.loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

void AudioMixer::Advance(double, double) {
  const double now = engine_.Now();
  for (auto it = voices_.begin(); it != voices_.end();) {
    const Voice& v = it->second;
    // A clip of unknown length (a sound file not yet measured) plays until it is stopped.
    const double length = v.clip ? v.clip->seconds : 0.0;
    if (!v.loop && length > 0.0 && now - v.startedAt >= length - 1e-9) {
      const uint32_t id = it->first;
      const Voice ended = v;
      it = voices_.erase(it);
      if (output_) output_->Stop(id);
      TraceState(ended.source, "ended", ended.clip, ended.volume);
    } else {
      ++it;
    }
  }
}

}  // namespace tb
