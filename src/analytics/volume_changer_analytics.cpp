/*
 * Sends one play event per activation, provided the stored mode number is the volume changer's;
 * otherwise it does nothing.
 */
#include "analytics/volume_changer_analytics.h"

#include "analytics/analytics_handler.h"
#include "app/pref_keys.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(VolumeChangerAnalytics);

void VolumeChangerAnalytics::OnEnable() {
  if (Prefs().GetInt(keys::kModeNumber) != modes::kVolumeChanger) return;
  LogPlayEvent("VolumeChangerModePlay");
}

}  // namespace tb
