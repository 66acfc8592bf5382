/*
 * Plays short one-shot sounds on the mixer's effects bus, given either a clip or a clip name.
 * Names are looked up once and remembered, then passed to the clip overload. A transposed sound is
 * a copy of the clip with its pattern's key and octave rewritten, cached by clip and interval so
 * that repeats reuse the same asset.
 */
#include "platform/media/sound_effects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine.h"
#include "platform/media/mixer.h"

namespace tb {

namespace {

constexpr std::array<const char*, 12> kTonics = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Sharps and naturals are matched first, then flats; an unknown key counts as C.
int TonicIndex(const nlohmann::json& pattern) {
  const std::string key = pattern.value("key", std::string("C"));
  static const std::map<std::string, int> kFlats = {{"Db", 1}, {"Eb", 3}, {"Gb", 6}, {"Ab", 8}, {"Bb", 10}};
  for (size_t i = 0; i < kTonics.size(); ++i)
    if (key == kTonics[i]) return static_cast<int>(i);
  auto it = kFlats.find(key);
  return it == kFlats.end() ? 0 : it->second;
}

// Rounds down where plain division rounds towards zero: -1 over 12 gives -1, not 0. b must be
// positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

SoundEffects& SoundEffects::Of(Engine& engine) {
  return engine.Service<SoundEffects>([&engine] { return std::make_unique<SoundEffects>(engine); });
}

// Read when a sound starts, so a change does not reach sounds already playing.
void SoundEffects::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

AudioClip SoundEffects::Transposed(const AudioClip& clip, int transpose) {
  if (!clip || transpose == 0 || clip->pattern.is_null()) return clip;
  auto key = std::make_pair(clip.get(), transpose);
  if (auto it = transposed_.find(key); it != transposed_.end()) return it->second;
  AudioClipAsset copy = *clip;
  // From A (9) up 5 is 14: one octave up and index 2, D. From C down 1 is -1: one octave down and
  // index 11, B.
  const int semitones = TonicIndex(copy.pattern) + transpose;
  const int octave = copy.pattern.value("octave", 0) + FloorDiv(semitones, 12);
  copy.pattern["key"] = kTonics[static_cast<size_t>(semitones - 12 * FloorDiv(semitones, 12))];
  copy.pattern["octave"] = std::clamp(octave, -2, 2);
  copy.variant = "transposed " + std::to_string(transpose);
  AudioClip made = std::make_shared<AudioClipAsset>(std::move(copy));
  transposed_.emplace(key, made);
  return made;
}

void SoundEffects::Play(const AudioClip& clip, const std::string& source, int transpose) {
  if (!enabled_ || !clip) return;
  AudioMixer::Of(engine_).Start(source, Transposed(clip, transpose), /*loop=*/false, volume_, /*band=*/false, Bus::Effects);
}

void SoundEffects::Play(const std::string& clipName, const std::string& source, int transpose) {
  if (!enabled_) return;
  auto it = byName_.find(clipName);
  if (it == byName_.end()) {
    AudioClip clip;
    try {
      clip = engine_.Assets().GetClip(clipName);
    } catch (const AssetError&) {
      // A game (or a test fixture) without this sound plays none.
    }
    // A missing sound is remembered as a null clip, so the asset lookup is not repeated and the
    // Play below returns silently.
    it = byName_.emplace(clipName, clip).first;
  }
  Play(it->second, source, transpose);
}

}  // namespace tb
