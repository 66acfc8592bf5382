#include "analytics/ballons_analytics.h"

#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(BallonsAnalytics);

void BallonsAnalytics::OnEnable() {
  if (Prefs().GetInt(keys::kModeNumber) != modes::kMemoryGame) return;
  LogEvent("BallonsModePlay");
}

}  // namespace tb
