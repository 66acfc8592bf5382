/*
 * Sends one play event per activation, provided the stored mode number is the memory game's.
 */
#include "analytics/ballons_analytics.h"

#include "analytics/analytics_handler.h"
#include "app/pref_keys.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(BallonsAnalytics);

void BallonsAnalytics::OnEnable() {
  if (Prefs().GetInt(keys::kModeNumber) != modes::kMemoryGame) return;
  LogPlayEvent("BallonsModePlay");
}

}  // namespace tb
