/*
 * Turns clips into stereo float samples and caches them by clip key. Request collects clips, Flush
 * renders the collected batch on worker threads, and Get returns the cached result, running both
 * steps itself for a clip it does not find. A clip with a pattern is synthesised; otherwise its
 * file goes to the decoder. Either result is then levelled by MatchLoudness. Failures become
 * messages that wait for TakeErrors, so a bad sound does not stop a scene from loading.
 */
#include "platform/media/pattern_bank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

#include "platform/media/synth.h"

namespace tb {

namespace {

// On failure `samples` is null. `error` stays empty for a clip that has neither a pattern nor a
// file.
struct Rendered {
  std::unique_ptr<ClipSamples> samples;
  std::string error;
};

// Every clip is brought to one loudness (RMS over the clip), as far as its peaks allow, so that
// scenes match whatever their patterns' own gains: the levels of the mix are set by volumes and
// buses, not by how loud each pattern happened to be written.
constexpr float kLoudness = 0.1f;  // -20 dBFS
// About -1 dBFS.
constexpr float kPeakLimit = 0.891f;

void MatchLoudness(ClipSamples& clip) {
  double sum = 0.0;
  float peak = 0.0f;
  for (float v : clip.samples) {
    sum += static_cast<double>(v) * v;
    peak = std::max(peak, std::abs(v));
  }
  // An empty or silent clip has no level to raise, and the divisions below would be by zero.
  if (clip.samples.empty() || peak <= 0.0f) return;
  const float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(clip.samples.size())));
  // The smaller gain wins. RMS 0.05 with peak 0.2 gives min(2, 4.455) = 2; with peak 0.6 the limit
  // takes over and the gain is 1.485.
  const float gain = std::min(kLoudness / rms, kPeakLimit / peak);
  for (float& v : clip.samples) v *= gain;
}

Rendered RenderOne(const AudioClipAsset& clip, const PatternBank::Decoder& decoder) {
  Rendered r;
  r.samples = std::make_unique<ClipSamples>();
  // Exceptions are caught inside the worker; otherwise they would come out of get() in Flush and
  // lose the rest of the batch.
  try {
    if (!clip.pattern.is_null()) {
      r.samples->samples = RenderPatternFloat(ParsePattern(clip.pattern, clip.file), kOutputRate);
      MatchLoudness(*r.samples);
      return r;
    }
    if (!clip.file.empty() && decoder && decoder(clip, *r.samples)) {
      MatchLoudness(*r.samples);
      return r;
    }
    if (!clip.file.empty()) r.error = "the sound " + clip.file.string() + " cannot be played";
  } catch (const std::exception& e) {
    r.error = "the sound " + clip.file.string() + " cannot be played: " + e.what();
  }
  r.samples.reset();
  return r;
}

uint32_t ReadLe(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  // Starts at the last byte, the most significant: 0x10 0x27 reads as 0x2710 = 10000.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

PatternBank::PatternBank() : decoder_(ReadWavFile) {}

void PatternBank::Request(const AudioClip& clip) {
  if (!clip || done_.count(ClipKey(*clip))) return;
  for (const AudioClip& c : requested_)
    if (ClipKey(*c) == ClipKey(*clip)) return;
  requested_.push_back(clip);
}

int PatternBank::Flush() {
  std::vector<AudioClip> batch = std::exchange(requested_, {});
  std::erase_if(batch, [this](const AudioClip& c) { return done_.count(ClipKey(*c)) != 0; });
  if (batch.empty()) return 0;
  std::vector<Rendered> results(batch.size());
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A browser build without threads would wait forever on a worker that never starts.
  for (size_t i = 0; i < batch.size(); ++i) results[i] = RenderOne(*batch[i], decoder_);
#else
  // One worker a clip, at most one a core: the clips are independent and each is deterministic.
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  // Groups run one after another: 10 clips on 4 cores go as 4, 4 and 2. Waiting for each group
  // keeps the references to batch and decoder_ valid, and storing by index keeps results matched
  // to clips. The decoder may be called from several threads at once.
  for (size_t first = 0; first < batch.size(); first += workers) {
    std::vector<std::future<Rendered>> running;
    for (size_t i = first; i < std::min(batch.size(), first + workers); ++i)
      running.push_back(std::async(std::launch::async, RenderOne, std::cref(*batch[i]), std::cref(decoder_)));
    for (size_t i = 0; i < running.size(); ++i) results[first + i] = running[i].get();
  }
#endif
  for (size_t i = 0; i < batch.size(); ++i) {
    if (!results[i].error.empty()) errors_.push_back(results[i].error);
    // A failed clip is stored as null, so it counts as done: it is not tried again and its error
    // is reported once.
    done_[ClipKey(*batch[i])] = std::move(results[i].samples);
  }
  return static_cast<int>(batch.size());
}

const ClipSamples* PatternBank::Get(const AudioClip& clip) {
  if (!clip) return nullptr;
  auto it = done_.find(ClipKey(*clip));
  if (it == done_.end()) {
    Request(clip);
    // This renders everything else requested so far as well, and the caller waits for all of it.
    Flush();
    it = done_.find(ClipKey(*clip));
  }
  return it == done_.end() ? nullptr : it->second.get();
}

std::vector<std::string> PatternBank::TakeErrors() { return std::exchange(errors_, {}); }

bool ReadWavFile(const AudioClipAsset& clip, ClipSamples& out) {
  if (clip.file.extension() != ".wav") return false;
  std::ifstream in(clip.file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return false;
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = ReadLe(&bytes[at + 4], 4);
    const size_t body = at + 8;
    // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap. A chunk
    // that claims more than the file holds is rejected.
    if (size > bytes.size() - body) return false;
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
      if (ReadLe(&bytes[body], 2) != 1) return false;  // PCM only
      channels = static_cast<int>(ReadLe(&bytes[body + 2], 2));
      rate = ReadLe(&bytes[body + 4], 4);
      bits = static_cast<int>(ReadLe(&bytes[body + 14], 2));
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      // Nothing is resampled, so another rate is refused. A data chunk ahead of the format chunk
      // fails too, as bits is still 0.
      if (bits != 16 || (channels != 1 && channels != 2) || rate != static_cast<uint32_t>(kOutputRate)) return false;
      const size_t frames = size / (2u * static_cast<size_t>(channels));
      out.samples.resize(frames * 2);
      for (size_t f = 0; f < frames; ++f)
        for (int ch = 0; ch < 2; ++ch) {
          // For mono, min(ch, 0) sends the one channel to both sides. Frame 3 is read at body + 6
          // for both; in stereo its right sample is at body + 14.
          const size_t src = body + 2 * (f * static_cast<size_t>(channels) + static_cast<size_t>(std::min(ch, channels - 1)));
          out.samples[2 * f + static_cast<size_t>(ch)] = static_cast<int16_t>(ReadLe(&bytes[src], 2)) / 32768.0f;
        }
      return true;
    }
    // RIFF chunks are padded to an even length, so a chunk of 5 bytes is followed by one filler
    // byte.
    at = body + size + (size & 1u);
  }
  return false;
}

}  // namespace tb
