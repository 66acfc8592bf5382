/*
 * Turns stored preference integers into checked settings and passes the sound ones to the audio
 * side. Nothing is cached: each call reads the preferences again, but a changed sound setting is
 * heard only once ApplyGrownUpsAudio runs.
 */
#include "app/grownups_settings.h"

#include "ads/tamboly_small_banner.h"
#include "app/pref_keys.h"
#include "platform/engine.h"
#include "platform/media/mixer.h"
#include "platform/media/sound_effects.h"

namespace tb {

namespace {

int ReadInRange(const char* key, int low, int high, int fallback) {
  if (!Prefs().HasKey(key)) return fallback;
  const int value = Prefs().GetInt(key);
  // Out-of-range values are replaced, not clamped: a stored volume of 150 reads as the fallback
  // 100, and so does -5.
  return value < low || value > high ? fallback : value;
}

}  // namespace

GrownUpsSettings ReadGrownUpsSettings() {
  GrownUpsSettings s;
  s.relaxed = ReadInRange(keys::kGrownupsRelaxed, 0, 1, 0) == 1;
  s.effects = ReadInRange(keys::kGrownupsEffects, 0, 1, 1) == 1;
  s.effectsVolume = ReadInRange(keys::kGrownupsEffectsVolume, 0, 100, 100);
  s.musicVolume = ReadInRange(keys::kGrownupsMusicVolume, 0, 100, 100);
  return s;
}

bool RelaxedPlay() { return ReadGrownUpsSettings().relaxed; }

namespace {
// Registers the function, not its current result, so the setting is read at the time of each call.
[[maybe_unused]] const bool kCountdownHiddenRegistered = (RegisterCountdownHidden(&RelaxedPlay), true);
}  // namespace

void ApplyGrownUpsAudio() {
  const GrownUpsSettings s = ReadGrownUpsSettings();
  Engine& engine = CurrentEngine();
  SoundEffects& effects = SoundEffects::Of(engine);
  effects.SetEnabled(s.effects);
  effects.SetVolume(static_cast<float>(s.effectsVolume) / 100.0f);
  AudioMixer::Of(engine).SetBusGain(Bus::Music, static_cast<float>(s.musicVolume) / 100.0f);
}

}  // namespace tb
