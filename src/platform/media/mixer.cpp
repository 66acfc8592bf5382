/*
 * Holds the table of playing voices and mirrors its changes to the output device and, once
 * started, to the renderer. Renderer commands go through Post, which stamps them with an output
 * frame. While a scene loads, Prepare collects its clips; SceneLoaded renders them and then
 * restarts the band clock. Advance later retires one-shot voices that have run their length. Songs
 * and takes exist only as renderer commands, outside the voice table, and their memory is owned
 * here because the commands carry raw pointers.
 */
#include "platform/media/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/media/synth.h"

namespace tb {

AudioMixer::AudioMixer(Engine& engine) : engine_(engine) { engine_.AddSystem(this); }

// The output is held by plain pointer and used here, so it must outlive the mixer or be detached
// first with SetOutput(nullptr).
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

AudioRenderer& AudioMixer::StartRendering(std::function<int64_t()> clock) {
  // A later call replaces only the clock; the renderer is made once and kept, so references to it
  // stay valid as long as the mixer.
  clock_ = std::move(clock);
  if (!renderer_) {
    renderer_ = std::make_unique<AudioRenderer>();
    // Voices that already play are handed over as they stand.
    for (const auto& [id, v] : voices_) {
      AudioCommand c;
      c.voice = id;
      c.clip = bank_.Get(v.clip);
      c.loop = v.loop;
      c.volume = OutputVolume(v);
      c.band = v.band;
      c.bus = v.bus;
      Post(c);
    }
    LogBankErrors();
  }
  return *renderer_;
}

void AudioMixer::SetOutput(AudioOutput* output) {
  // Without this the old device would go on pulling frames from the same renderer as the new one.
  if (output_ && pulled_) output_->SetMixCallback(nullptr);
  pulled_ = false;
  output_ = output;
  // The silent twin never pulls: rendering for it would only fill the command queue.
  if (!output_ || output_->SampleRate() != kOutputRate || dynamic_cast<NullAudioOutput*>(output_)) return;
  AudioRenderer& renderer = StartRendering([this] {
    // A change made now takes effect at the first frame of the next buffer the device asks for.
    return renderer_->RenderedFrames();
  });
  pulled_ = output_->SetMixCallback([&renderer](float* stereo, int frames) { renderer.Render(stereo, frames); });
}

void AudioMixer::Post(AudioCommand command) {
  if (!renderer_) return;
  // The stamp is taken here, at the moment of posting, so callers leave `at` unset.
  command.at = clock_ ? clock_() : 0;
  // Only once: a device that stopped pulling would otherwise fill the log.
  if (!renderer_->Post(command) && !droppedWarned_) {
    droppedWarned_ = true;
    engine_.Log().Warning("the audio thread is behind; sound changes are dropped");
  }
}

void AudioMixer::LogBankErrors() {
  for (const std::string& e : bank_.TakeErrors()) engine_.Log().Error(e);
}

void AudioMixer::Prepare(const AudioClip& clip, bool band) {
  if (!clip || !renderer_) return;
  bank_.Request(clip);
  // The first band clip whose pattern parses sets the bar for the scene; later ones are ignored
  // until SceneLoaded clears barKnown_.
  if (band && !barKnown_ && !clip->pattern.is_null()) {
    try {
      // With 6000 samples a step and 4 steps a beat, a bar is 6000 * 4 * 4 = 96000 frames.
      const BeatPattern p = ParsePattern(clip->pattern, clip->file);
      // A bar is four beats of the band's patterns.
      barFrames_ = p.SamplesPerStep(kOutputRate) * p.stepsPerBeat * 4;
      barKnown_ = true;
    } catch (const AssetError&) {
      // The clip's own rendering reports it.
    }
  }
}

uint32_t AudioMixer::Start(const std::string& source, const AudioClip& clip, bool loop, float volume, bool band,
                           Bus bus) {
  const uint32_t id = next_++;
  // Later insertions do not move a map's entries, so this reference stays good for the rest of the
  // call.
  const Voice& v = voices_[id] = Voice{clip, source, loop, volume, engine_.Now(), band, bus};
  if (output_) output_->Start(id, clip, loop, OutputVolume(v));
  if (renderer_) {
    AudioCommand c;
    c.voice = id;
    // A clip that was not prepared is rendered right here, which makes the caller wait; its errors
    // are logged just below.
    c.clip = bank_.Get(clip);
    c.loop = loop;
    c.volume = OutputVolume(v);
    c.band = band;
    c.bus = bus;
    LogBankErrors();
    Post(c);
  }
  TraceState(source, "playing", clip, volume);
  return id;
}

void AudioMixer::Stop(uint32_t voice, bool trace) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // Moved out before the erase because the trace line still needs the source, clip and volume.
  const Voice v = std::move(it->second);
  voices_.erase(it);
  if (output_) output_->Stop(voice);
  AudioCommand c;
  c.kind = AudioCommand::Kind::Stop;
  c.voice = voice;
  Post(c);
  if (trace) TraceState(v.source, "stopped", v.clip, v.volume);
}

void AudioMixer::SetVolume(uint32_t voice, float volume) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.volume == volume) return;
  it->second.volume = volume;
  // The device gets the product, the trace the voice's own value: volume 0.5 on a bus at 0.5 sends
  // 0.25 and traces 0.5.
  if (output_) output_->SetVolume(voice, OutputVolume(it->second));
  AudioCommand c;
  c.kind = AudioCommand::Kind::Volume;
  c.voice = voice;
  c.volume = OutputVolume(it->second);
  Post(c);
  TraceState(it->second.source, "playing", it->second.clip, volume);
}

void AudioMixer::SetBusGain(Bus bus, float gain) {
  gain = std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
  float& current = busGain_[static_cast<size_t>(bus)];
  if (current == gain) return;
  // Must be stored before the loop, since OutputVolume reads the gain from the bus.
  current = gain;
  for (const auto& [id, v] : voices_) {
    if (v.bus != bus) continue;
    if (output_) output_->SetVolume(id, OutputVolume(v));
    AudioCommand c;
    c.kind = AudioCommand::Kind::Volume;
    c.voice = id;
    c.volume = OutputVolume(v);
    Post(c);
  }
}

const Voice* AudioMixer::Find(const std::string& sourcePath) const {
  for (const auto& [id, v] : voices_)
    if (v.source == sourcePath) return &v;
  return nullptr;
}

double AudioMixer::Position(uint32_t voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return 0.0;
  const Voice& v = it->second;
  const double length = v.clip ? v.clip->seconds : 0.0;
  // A band loop counts from the band's start, not its own. With the band started at 4 s, a 4 s
  // loop that joined at 10 s is at fmod(7, 4) = 3 s when the time is 11 s; an ordinary loop would
  // be at 1 s.
  const double elapsed = engine_.Now() - (v.band && v.loop ? bandStartedAt_ : v.startedAt);
  if (length <= 0.0) return elapsed;
  return v.loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

const Take* AudioMixer::BeginTake(int64_t maxFrames) {
  if (!renderer_ || maxFrames <= 0) return nullptr;
  EndTake();
  // Only takes marked finished are freed. One just ended above may still be in use on the audio
  // thread, so it stays until a later BeginTake finds it finished.
  std::erase_if(takes_, [](const std::unique_ptr<Take>& t) { return t->finished.load(std::memory_order_acquire); });
  takes_.push_back(std::make_unique<Take>(maxFrames));
  AudioCommand c;
  c.kind = AudioCommand::Kind::TakeStart;
  c.take = takes_.back().get();
  Post(c);
  return takes_.back().get();
}

void AudioMixer::EndTake() {
  AudioCommand c;
  c.kind = AudioCommand::Kind::TakeStop;
  Post(c);
}

bool AudioMixer::PlaySong(const std::vector<int16_t>& pcm) {
  // Fewer than two samples do not make one stereo frame.
  if (!renderer_ || pcm.size() < 2) return false;
  StopSong();
  // The song before last may still be fading out on the audio thread.
  if (songs_.size() >= 2) songs_.erase(songs_.begin());
  auto clip = std::make_unique<ClipSamples>();
  clip->samples.reserve(pcm.size());
  for (int16_t s : pcm) clip->samples.push_back(static_cast<float>(s) / 32767.0f);
  songVoice_ = next_++;
  // The band is held before the song's own start is posted. The song takes an id from the same
  // counter as the voices but gets no table entry, so Find and Advance do not see it.
  AudioCommand hold;
  hold.kind = AudioCommand::Kind::BandHold;
  hold.voice = songVoice_;
  Post(hold);
  AudioCommand c;
  c.voice = songVoice_;
  c.clip = clip.get();
  c.loop = false;
  // Moving the unique_ptr leaves the samples where they are, so the pointer already in the command
  // stays valid.
  songs_.push_back(std::move(clip));
  Post(c);
  return true;
}

void AudioMixer::StopSong() {
  if (songVoice_ == 0) return;
  AudioCommand c;
  c.kind = AudioCommand::Kind::Stop;
  c.voice = songVoice_;
  Post(c);
  AudioCommand free;
  free.kind = AudioCommand::Kind::BandFree;
  Post(free);
  // This is the only place that clears the id, so SongPlaying stays true until StopSong runs.
  songVoice_ = 0;
}

void AudioMixer::SceneLoaded() {
  // Set even without a renderer, because Position measures band loops from it.
  bandStartedAt_ = engine_.Now();
  if (!renderer_) return;
  // The clips are rendered before the restart is posted, so the band clock does not run while they
  // are still being made.
  bank_.Flush();
  LogBankErrors();
  AudioCommand c;
  c.kind = AudioCommand::Kind::BandRestart;
  c.barFrames = barKnown_ ? barFrames_ : 0;
  Post(c);
  barKnown_ = false;
}

void AudioMixer::Advance(double, double) {
  // A command is posted only when the pause state changes, not on each frame.
  if (renderer_ && engine_.Paused() != paused_) {
    paused_ = engine_.Paused();
    AudioCommand c;
    c.kind = paused_ ? AudioCommand::Kind::Pause : AudioCommand::Kind::Resume;
    Post(c);
  }
  const double now = engine_.Now();
  for (auto it = voices_.begin(); it != voices_.end();) {
    const Voice& v = it->second;
    // A clip of unknown length (a sound file not yet measured) plays until it is stopped.
    const double length = v.clip ? v.clip->seconds : 0.0;
    // The small tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to just
    // under 1, yet must end a 1 s clip.
    if (!v.loop && length > 0.0 && now - v.startedAt >= length - 1e-9) {
      const uint32_t id = it->first;
      // Copied because the erase on the next line destroys the entry that v refers to.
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
