#include "analytics/volume_changer_analytics.h"

#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(VolumeChangerAnalytics);

void VolumeChangerAnalytics::OnEnable() {
  if (Prefs().GetInt(keys::kModeNumber) != modes::kVolumeChanger) return;
  LogEvent("VolumeChangerModePlay");
}

}  // namespace tb
