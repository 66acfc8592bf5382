/*
 * Turns the enabling and disabling of scene objects into calls on the ad handler. Small banners
 * share one pair of helpers and the medium rectangle another, and the handler is looked up at the
 * moment of each call, so components can be enabled before or after it exists.
 */
#include "ads/ad_placements.h"

#include "ads/mediation_handler.h"

namespace tb {

TB_REGISTER_COMPONENT(MainMenuSmallBanner);
TB_REGISTER_COMPONENT(ColorSmallBanner);
TB_REGISTER_COMPONENT(MemorySmallBanner);
TB_REGISTER_COMPONENT(ColorMediumShow);
TB_REGISTER_COMPONENT(SceneLoaing);
TB_REGISTER_COMPONENT(ResultInterstitial);

namespace {
void ShowBanner() {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->ShowSmallBanner();
}
void HideBanner() {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->HideSmallBanner();
}
// Both medium placements move the same view, so the one enabled last decides where it sits, and
// disabling either hides it. Until the view has loaded once, the handler does not apply `pos`.
void PlaceMediumBanner(AdPosition pos) {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->ResetMediumBannerPos(pos);
}
void HideMediumBanner() {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->HideMediumBanner();
}
}  // namespace

void MainMenuSmallBanner::OnEnable() { ShowBanner(); }
void MainMenuSmallBanner::OnDisable() { HideBanner(); }
void ColorSmallBanner::OnEnable() { ShowBanner(); }
void ColorSmallBanner::OnDisable() { HideBanner(); }
void MemorySmallBanner::OnEnable() { ShowBanner(); }
void MemorySmallBanner::OnDisable() { HideBanner(); }
void ColorMediumShow::OnEnable() { PlaceMediumBanner(AdPosition::BottomCenter); }
void ColorMediumShow::OnDisable() { HideMediumBanner(); }
void SceneLoaing::OnEnable() { PlaceMediumBanner(AdPosition::Center); }
void SceneLoaing::OnDisable() { HideMediumBanner(); }
void ResultInterstitial::OnEnable() {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->ShowInterstitial();
}

}  // namespace tb
