#pragma once
// Shared set-up for benchmarks over the shipped scenes.
#include "app/pref_keys.h"
#include "platform/engine.h"

namespace tb::bench {

// Consent given and every first-run tutorial watched, so that a scene shows its steady state.
inline void SkipFirstRun(Engine& engine) {
  for (const char* key : {keys::kConsentAd, keys::kTambolyPortraitTutorialWatched, keys::kTambolyLandscapeTutorialWatched,
                          keys::kMemoryTutorialWatched, keys::kKeyboardTutorialWatched,
                          keys::kVolumeChangerTutorialWatched, keys::kColorTutorialWatched})
    engine.Prefs().SetInt(key, 1);
}

}  // namespace tb::bench
