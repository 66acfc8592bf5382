#pragma once
// Short feedback sounds (a key's click, a balloon's pop): one-shot voices of beat-pattern clips
// on the mixer's effects bus, traced like every other voice. Lives as long as the process.
#include <map>
#include <string>
#include <utility>

#include "platform/assets.h"

namespace tb {

class Engine;

class SoundEffects {
 public:
  explicit SoundEffects(Engine& engine) : engine_(engine) {}

  // Effects that are switched off are neither played nor traced.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }
  // 0..1: the volume every effect plays at.
  void SetVolume(float volume);
  float Volume() const { return volume_; }

  // Plays `clip` once for the object at `source`, `transpose` semitones higher (a pattern of a
  // pitched instrument; drums keep their sound).
  void Play(const AudioClip& clip, const std::string& source, int transpose = 0);
  // The game's clip of that name; a game without it stays silent (nothing is logged).
  void Play(const std::string& clipName, const std::string& source, int transpose = 0);

  // The transposed copy of a pattern clip; the same clip when `transpose` is 0 or it is no pattern.
  AudioClip Transposed(const AudioClip& clip, int transpose);

  static SoundEffects& Of(Engine& engine);

 private:
  Engine& engine_;
  bool enabled_ = true;
  float volume_ = 1.0f;
  // Kept for the process: the sound device caches what it renders per clip.
  std::map<std::pair<const AudioClipAsset*, int>, AudioClip> transposed_;
  // Clips looked up by name; null for a name the game has no sound for.
  std::map<std::string, AudioClip> byName_;
};

}  // namespace tb
