/*
 * Ties a repeating countdown to the object's active state. OnEnable starts Timer and requests the
 * banner; Timer and InterstitialAdShowing then start each other in turn, each ending as it does
 * so, which keeps one chain running per activation. The ad service is looked up at each use, and a
 * missing one only skips that request.
 */
#include "ads/tamboly_small_banner.h"

#include "platform/ui/text.h"

#include <cstdio>

#include "ads/mediation_handler.h"
#include "platform/ui/image.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(TambolySmallBanner);

namespace {
// Set once by a static initialiser; constant-initialised, so never read before it.
bool (*gCountdownHidden)() = nullptr;
}  // namespace

void RegisterCountdownHidden(bool (*hidden)()) { gCountdownHidden = hidden; }

void TambolySmallBanner::OnEnable() {
  // Relaxed play hides the countdown from the child; the ad requests keep their rhythm.
  if (gCountdownHidden && gCountdownHidden()) {
    if (Text* label = timerText.Get()) label->Object().Hide();
    // Only the drawing is turned off, because deactivating this object would end the countdown
    // that leads to the ad requests.
    if (Image* box = GetComponent<Image>()) box->SetDrawn(false);
  }
  StartRoutine(Timer());
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->ShowSmallBanner();
}

void TambolySmallBanner::OnDisable() {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->HideSmallBanner();
}

void TambolySmallBanner::SetLabel(const std::string& text) {
  if (Text* label = timerText.Get()) label->SetText(text);
}

// With 0 minutes and 20 seconds the label counts from 20 to 1, then two waits of 0.6 s follow, so
// the interstitial is requested after about 21.2 s.
Routine TambolySmallBanner::Timer() {
  int t = seconds + minutes * 60;
  while (t > 0) {
    SetLabel(FormatMinutesSeconds(t));
    co_await Wait(1.0);
    t = t - 1;
    total = t;
  }
  SetLabel("00:00");
  co_await Wait(0.6);
  StartRoutine(InterstitialAdShowing());
}

Routine TambolySmallBanner::InterstitialAdShowing() {
  co_await Wait(0.6);
  GetEngine().Log().Info("Interstitial at 1:30 minute");
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->ShowInterstitial();
  minutes = 0;
  seconds = 20;
  StartRoutine(Timer());
}

}  // namespace tb
