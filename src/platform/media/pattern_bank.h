#pragma once
// The clips of the game rendered at the output rate, each once for the life of the process. A
// scene asks for its clips while it loads; they are rendered together, in parallel, before the
// load ends, so that no voice ever waits for its samples.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/media/audio_renderer.h"

namespace tb {

class PatternBank {
 public:
  // Decodes a clip that is a sound file rather than a beat pattern; the default reads
  // 16-bit PCM WAV files. Returns false for a file it cannot play.
  using Decoder = std::function<bool(const AudioClipAsset& clip, ClipSamples& out)>;

  PatternBank();

  // Notes a clip to render at the next Flush (cheap; a clip already rendered is skipped).
  void Request(const AudioClip& clip);
  // Renders every requested clip, in parallel; returns how many were rendered.
  int Flush();
  // The samples of `clip`, rendered now if they were not; nullptr for a clip that cannot be
  // played (its error is in `Errors()`).
  const ClipSamples* Get(const AudioClip& clip);
  bool Has(const std::string& name) const { return done_.count(name) != 0; }
  size_t Size() const { return done_.size(); }
  // Messages for clips that could not be rendered, taken once.
  std::vector<std::string> TakeErrors();
  void SetDecoder(Decoder decoder) { decoder_ = std::move(decoder); }

 private:
  std::map<std::string, std::unique_ptr<ClipSamples>> done_;
  std::vector<AudioClip> requested_;
  std::vector<std::string> errors_;
  Decoder decoder_;
};

// Reads a 16-bit PCM WAV file (mono or stereo) at the output rate as stereo floats.
bool ReadWavFile(const AudioClipAsset& clip, ClipSamples& out);

}  // namespace tb
