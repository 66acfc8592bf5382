/*
 * Keeps the answer in the preferences and the waiting flag in process memory; SetAdConsent updates
 * both before it tells the handler.
 */
#include "ads/consent.h"

#include "ads/mediation_handler.h"
#include "platform/engine.h"

namespace tb {

namespace {
struct ConsentState {
  static inline ProcessLocal<bool> awaited{false};
};
}  // namespace

bool AdConsentGiven() { return Prefs().GetInt(keys::kConsentAd, 0) != 0; }

void SetAdConsent(bool given) {
  Prefs().SetInt(keys::kConsentAd, given ? 1 : 0);
  // Must precede UpdateUserConsent, which may open the waiting app-open ad at once.
  if (given) ConsentState::awaited = false;
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->UpdateUserConsent(given);
}

void SetAdConsentAwaited(bool awaited) { ConsentState::awaited = awaited; }

bool AdConsentAwaited() { return *ConsentState::awaited; }

}  // namespace tb
