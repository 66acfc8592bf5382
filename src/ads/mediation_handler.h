#pragma once
// The ad mediation service: one long-lived component in the first scene that wraps the ad
// mediation SDK. It registers itself in `Instance` before its first frame and survives every
// later scene load. Every public operation that game code calls is traced as `service`.
#include <string>

#include "platform/component.h"
#include "platform/process_state.h"
#include "platform/registry.h"

namespace tb {

// The nine places of a banner or ad view, in the SDK's numbering.
enum class AdPosition {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  Center = 3,
  CenterLeft = 4,
  CenterRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};

class MediationHandler : public Component {
 public:
  static inline ClassRef<MediationHandler> Instance;

  void ShowInterstitial();
  void ShowAppOpen();
  void ShowSmallBanner();
  void HideSmallBanner();
  void ResetMediumBannerPos(AdPosition pos);
  void HideMediumBanner();

  void Start() override;

  static void Describe(TypeBuilder<MediationHandler>& t);

 private:
  void TraceService(const char* op, const nlohmann::json& arg = nullptr);
};

}  // namespace tb
