#pragma once
// The music-maker scenes' placement: shows the small banner while its object is active and runs
// a visible 20-second countdown that ends in an interstitial request, over and over. Deactivating
// the object ends both routines; activating it again starts a fresh countdown.
#include "platform/component.h"
#include "platform/registry.h"
#include "platform/ui/text.h"

namespace tb {

// Whether the countdown is hidden from the child. The grown-ups' settings register it at start-up,
// as components register by name, so that ads/ includes no app header; unregistered, it shows.
void RegisterCountdownHidden(bool (*hidden)());

class TambolySmallBanner : public Component {
 public:
  Ref<Text> timerText;

 private:
  // Not settings: every countdown starts from these values.
  int minutes = 0;
  int seconds = 20;

 public:
  // Seconds left in the running countdown, written after each one-second step.
  int total = 0;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<TambolySmallBanner>& t) {
    t.Field("timerText", &TambolySmallBanner::timerText).Field("total", &TambolySmallBanner::total);
  }

 private:
  Routine Timer();
  Routine InterstitialAdShowing();
  void SetLabel(const std::string& text);
};

}  // namespace tb
