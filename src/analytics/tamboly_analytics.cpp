#include "analytics/tamboly_analytics.h"

#include "analytics/analytics_handler.h"
#include "app/pref_keys.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(TambolyAnalytics);

// The orientation keys the menu writes answer "portrait" after either choice, so the scene that
// is running tells which stage is being played.
void TambolyAnalytics::OnEnable() {
  if (Prefs().GetInt(keys::kModeNumber) != modes::kMusicMaker) return;
  const std::string& scene = GetEngine().SceneName();
  if (scene == scenes::kMusicPortrait) {
    LogPlayEvent("TambolyPortraitPlay");
  } else if (scene == scenes::kMusicLandscape) {
    LogPlayEvent("TambolyLandscapePlay");
  } else {
    LogWarning("TambolyAnalytics in scene \"" + scene + "\", which is neither music-maker scene: no play event");
  }
}

}  // namespace tb
