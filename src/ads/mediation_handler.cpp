#include "ads/mediation_handler.h"

#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(MediationHandler);

void MediationHandler::Describe(TypeBuilder<MediationHandler>& t) {
  t.Op("ShowInterstitial", &MediationHandler::ShowInterstitial)
      .Op("ShowAppOpen", &MediationHandler::ShowAppOpen)
      .Op("ShowSmallBanner", &MediationHandler::ShowSmallBanner)
      .Op("HideSmallBanner", &MediationHandler::HideSmallBanner)
      .Op("HideMediumBanner", &MediationHandler::HideMediumBanner);
}

void MediationHandler::TraceService(const char* op, const nlohmann::json& arg) {
  Tracer& trace = GetEngine().Trace();
  if (!trace.Active()) return;
  nlohmann::json line{{"service", "MediationHandler"}, {"op", op}};
  if (!arg.is_null()) line["arg"] = arg;
  trace.Write(std::move(line));
}

void MediationHandler::Start() {
  DontDestroyOnLoad(Object());
  Instance.Set(this);
}

void MediationHandler::ShowInterstitial() { TraceService("ShowInterstitial"); }
void MediationHandler::ShowAppOpen() { TraceService("ShowAppOpen"); }
void MediationHandler::ShowSmallBanner() { TraceService("ShowSmallBanner"); }
void MediationHandler::HideSmallBanner() { TraceService("HideSmallBanner"); }
void MediationHandler::ResetMediumBannerPos(AdPosition pos) { TraceService("ResetMediumBannerPos", static_cast<int>(pos)); }
void MediationHandler::HideMediumBanner() { TraceService("HideMediumBanner"); }

}  // namespace tb
