#include "platform/media/audio_renderer.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

// Headroom by design: a beat loop of the band plays at this level, so that a full stage sums
// to about the loudness of one music clip and reaches the limiter only on its loudest hits.
constexpr float kBandLevel = 0.42f;
constexpr std::array<float, static_cast<size_t>(Bus::kCount)> kBusLevels{1.0f, 1.0f};
constexpr float kRamp = 1.0f / static_cast<float>(AudioRenderer::kFadeFrames);
// The limiter lets go over about 120 ms: slow enough not to pump on a beat, fast enough to
// recover between bars.
const float kRelease = static_cast<float>(1.0 - std::exp(-1.0 / (0.12 * kOutputRate)));

float Toward(float g, float target) {
  if (g < target) return std::min(target, g + kRamp);
  return std::max(target, g - kRamp);
}

}  // namespace

AudioRenderer::AudioRenderer() = default;

bool AudioRenderer::Post(const AudioCommand& command) { return queue_.Push(command); }

int AudioRenderer::Sounding() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

AudioRenderer::Voice* AudioRenderer::FindVoice(uint32_t id) {
  for (Voice& v : voices_)
    if (v.id == id && !v.stopping) return &v;
  return nullptr;
}

void AudioRenderer::Apply(const AudioCommand& c) {
  switch (c.kind) {
    case AudioCommand::Kind::Start: {
      if (!c.clip || c.clip->Frames() == 0) return;
      auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id == 0; });
      if (free == voices_.end()) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
      }
      Voice& v = *free;
      v = Voice{};
      v.id = c.voice;
      v.clip = c.clip;
      v.loop = c.loop;
      v.band = c.band && c.loop;
      v.bus = c.bus;
      v.target = std::clamp(c.volume, 0.0f, 1.0f);
      // A band loop joins in the middle of its pattern, so it fades in; anything else starts at
      // its own beginning, as a clip does.
      v.gain = v.band ? 0.0f : v.target;
      if (v.band && bandHeld_) v.hold = v.holdTarget = 0.0f;
      return;
    }
    case AudioCommand::Kind::Stop:
      if (Voice* v = FindVoice(c.voice)) {
        v->stopping = true;
        v->target = 0.0f;
      }
      return;
    case AudioCommand::Kind::Volume:
      if (Voice* v = FindVoice(c.voice)) v->target = std::clamp(c.volume, 0.0f, 1.0f);
      return;
    case AudioCommand::Kind::Pause: masterTarget_ = 0.0f; return;
    case AudioCommand::Kind::Resume: masterTarget_ = 1.0f; return;
    case AudioCommand::Kind::BandRestart: band_.Restart(c.barFrames); return;
    case AudioCommand::Kind::TakeStart: {
      if (!c.take) return;
      EndTake();
      take_ = c.take;
      // A take begins on the band's next bar, so a song starts on the beat.
      const int64_t bar = band_.BarFrames();
      const int64_t wait = bar > 0 ? (bar - band_.Frame() % bar) % bar : 0;
      take_->from.store(rendered_.load(std::memory_order_relaxed) + wait, std::memory_order_release);
      return;
    }
    case AudioCommand::Kind::TakeStop: EndTake(); return;
    case AudioCommand::Kind::BandHold:
    case AudioCommand::Kind::BandFree:
      HoldBand(c.kind == AudioCommand::Kind::BandHold, c.voice);
      return;
  }
}

void AudioRenderer::HoldBand(bool held, uint32_t holder) {
  bandHeld_ = held;
  holder_ = held ? holder : 0;
  for (Voice& v : voices_)
    if (v.band) v.holdTarget = bandHeld_ ? 0.0f : 1.0f;
}

void AudioRenderer::Render(int16_t* out, int frames) {
  std::array<float, 2 * kSpan> mix;
  for (int done = 0; done < frames;) {
    const int n = std::min(kSpan, frames - done);
    Render(mix.data(), n);
    for (int i = 0; i < 2 * n; ++i)
      out[2 * done + i] = ToPcm(mix[static_cast<size_t>(i)]);
    done += n;
  }
}

void AudioRenderer::Render(float* out, int frames) {
  const int64_t start = rendered_.load(std::memory_order_relaxed);
  int done = 0;
  while (done < frames) {
    const int64_t now = start + done;
    // Commands take effect at their own frame: the span ends where the next one is due.
    while (const AudioCommand* c = queue_.Peek()) {
      if (c->at > now) break;
      Apply(*c);
      queue_.Pop();
    }
    int n = std::min(kSpan, frames - done);
    if (const AudioCommand* c = queue_.Peek()) n = static_cast<int>(std::min<int64_t>(n, c->at - now));
    // A pause fades out, then the clocks stand still: the span ends where the fade does.
    if (masterTarget_ == 0.0f && master_ > 0.0f)
      n = std::min(n, static_cast<int>(std::ceil(master_ / kRamp)));
    const bool standingStill = master_ == 0.0f && masterTarget_ == 0.0f;
    RenderSpan(out + 2 * done, n);
    // A take stands still with the band while a full-screen ad holds the game: a song has no gap.
    if (take_ && standingStill) take_->from.fetch_add(n, std::memory_order_acq_rel);
    else if (take_) Capture(out + 2 * done, now, n);
    done += n;
  }
  rendered_.store(start + frames, std::memory_order_release);
}

void AudioRenderer::RenderSpan(float* out, int frames) {
  if (master_ == 0.0f && masterTarget_ == 0.0f) {
    std::fill(out, out + 2 * frames, 0.0f);
    return;
  }
  for (auto& bus : buses_) std::fill(bus.begin(), bus.begin() + 2 * frames, 0.0f);
  for (Voice& v : voices_)
    if (v.id != 0) MixVoice(v, buses_[static_cast<size_t>(v.bus)].data(), frames);
  // The song has played out here before the game, on its own clock, said so: when the device
  // runs a little ahead of that clock, the band must not wait in silence for the game.
  if (holder_ != 0 && std::none_of(voices_.begin(), voices_.end(), [this](const Voice& v) { return v.id == holder_; }))
    HoldBand(false, 0);
  band_.Advance(frames);
  for (int i = 0; i < frames; ++i) {
    float l = 0.0f, r = 0.0f;
    for (size_t b = 0; b < buses_.size(); ++b) {
      l += buses_[b][static_cast<size_t>(2 * i)] * kBusLevels[b];
      r += buses_[b][static_cast<size_t>(2 * i + 1)] * kBusLevels[b];
    }
    master_ = Toward(master_, masterTarget_);
    out[2 * i] = l * master_;
    out[2 * i + 1] = r * master_;
  }
  Limit(out, frames);
}

void AudioRenderer::MixVoice(Voice& v, float* bus, int frames) {
  const float* clip = v.clip->samples.data();
  const int64_t length = v.clip->Frames();
  const float level = v.band ? kBandLevel : 1.0f;
  for (int i = 0; i < frames; ++i) {
    int64_t f;
    if (v.band) {
      f = band_.LoopFrame(length, i);
    } else {
      if (v.position >= length) {
        if (!v.loop) {
          v.id = 0;
          return;
        }
        v.position = 0;
      }
      f = v.position++;
    }
    if (v.gain != v.target) v.gain = Toward(v.gain, v.target);
    if (v.hold != v.holdTarget) v.hold = Toward(v.hold, v.holdTarget);
    if (f < length) {
      const float g = v.gain * level * v.hold;
      bus[2 * i] += clip[2 * f] * g;
      bus[2 * i + 1] += clip[2 * f + 1] * g;
    }
    if (v.stopping && v.gain == 0.0f) {
      v.id = 0;
      return;
    }
  }
  if (!v.band && !v.loop && v.position >= length) v.id = 0;
}

void AudioRenderer::EndTake() {
  if (!take_) return;
  take_->finished.store(true, std::memory_order_release);
  take_ = nullptr;
}

void AudioRenderer::Capture(const float* out, int64_t first, int frames) {
  const int64_t from = take_->from.load(std::memory_order_relaxed);
  int64_t written = take_->written.load(std::memory_order_relaxed);
  const int64_t begin = std::max(first, from + written);
  const int64_t end = std::min(first + frames, from + take_->capacity);
  for (int64_t f = begin; f < end; ++f, ++written) {
    const size_t i = static_cast<size_t>(2 * (f - first));
    take_->samples[static_cast<size_t>(2 * written)] = ToPcm(out[i]);
    take_->samples[static_cast<size_t>(2 * written + 1)] = ToPcm(out[i + 1]);
  }
  take_->written.store(written, std::memory_order_release);
  if (written >= take_->capacity) EndTake();
}

void AudioRenderer::Limit(float* out, int frames) {
  for (int i = 0; i < frames; ++i) {
    const float peak = std::max(std::abs(out[2 * i]), std::abs(out[2 * i + 1]));
    const float want = peak > kCeiling ? kCeiling / peak : 1.0f;
    // It pulls down at once, so no sample passes the ceiling, and lets go slowly.
    if (want < limiterGain_) limiterGain_ = want;
    else limiterGain_ += (want - limiterGain_) * kRelease;
    out[2 * i] *= limiterGain_;
    out[2 * i + 1] *= limiterGain_;
  }
}

}  // namespace tb
