#pragma once
// The player's consent to ads: what the consent card stores under "ConsentAd" and what the ad
// SDK is told. The consent card and a grown-ups' screen both change it through SetAdConsent, so
// the stored answer and the SDK's flag never disagree.
namespace tb {

namespace keys {
inline constexpr const char* kConsentAd = "ConsentAd";
}  // namespace keys

// Whether consent is stored ("ConsentAd" other than 0).
bool AdConsentGiven();

// Stores the answer (1, or 0 to withdraw it, which brings the consent card back at the next
// launch) and tells the ad service at once when it is alive; a service that starts later reads
// the stored answer. Giving consent also ends the wait of SetAdConsentAwaited.
void SetAdConsent(bool given);

// The consent card is on screen and unanswered: a full-screen ad that would open by itself waits
// until the answer. Lives as long as the process.
void SetAdConsentAwaited(bool awaited);
bool AdConsentAwaited();

}  // namespace tb
