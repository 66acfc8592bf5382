/*
 * Keeps one ad SDK per engine as an engine service and translates ad enums to and from fixed
 * strings and numbers. AdSdk builds the default on first use, InstallAdSdk replaces whatever is
 * there, and FindAdSdk only looks.
 */
#include "platform/ad_mediation_sdk.h"

#include "platform/engine.h"

namespace tb {

std::unique_ptr<AdMediationSdk> MakeDefaultAdSdk(Engine& engine);

namespace {
// Owns the SDK; the pointer stays null until AdSdk or InstallAdSdk fills it.
struct AdSdkHolder {
  std::unique_ptr<AdMediationSdk> sdk;
};
}  // namespace

// The strings need not match the enumerators: Center yields "Centered".
const char* AdPositionName(AdPosition position) {
  switch (position) {
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopCenter: return "TopCenter";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::Center: return "Centered";
    case AdPosition::CenterLeft: return "CenterLeft";
    case AdPosition::CenterRight: return "CenterRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomCenter: return "BottomCenter";
    case AdPosition::BottomRight: return "BottomRight";
  }
  return "Unknown";
}

// Checks the range before the cast, so 8 is accepted while 9 or -1 returns false and leaves out
// untouched.
bool AdPositionFromNumber(int number, AdPosition& out) {
  if (number < 0 || number > 8) return false;
  out = static_cast<AdPosition>(number);
  return true;
}

const char* AdContentRatingName(AdContentRating rating) {
  switch (rating) {
    case AdContentRating::G: return "G";
    case AdContentRating::PG: return "PG";
    case AdContentRating::T: return "T";
    case AdContentRating::MA: return "MA";
  }
  return "G";
}

// Compares against AdContentRatingName, so both directions share one spelling. The match is
// case-sensitive: "pg" fails and out keeps its value.
bool AdContentRatingFromName(std::string_view name, AdContentRating& out) {
  for (AdContentRating r : {AdContentRating::G, AdContentRating::PG, AdContentRating::T, AdContentRating::MA}) {
    if (name == AdContentRatingName(r)) {
      out = r;
      return true;
    }
  }
  return false;
}

const char* AdFormatLabel(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "BANNER";
    case AdFormat::MRec: return "MREC";
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::RewardedInterstitial: return "REWARDED_INTER";
    case AdFormat::AppOpen: return "APPOPEN";
  }
  return "UNKNOWN";
}

// The reference lasts only until InstallAdSdk replaces the SDK, so callers should fetch it anew
// rather than keep it.
AdMediationSdk& AdSdk(Engine& engine) {
  auto& holder = engine.Service<AdSdkHolder>();
  if (!holder.sdk) holder.sdk = MakeDefaultAdSdk(engine);
  return *holder.sdk;
}

void InstallAdSdk(Engine& engine, std::unique_ptr<AdMediationSdk> sdk) {
  auto& holder = engine.Service<AdSdkHolder>();
  // The old SDK goes first, so that a simulated network leaves the frame loop before another joins.
  holder.sdk.reset();
  holder.sdk = std::move(sdk);
}

// Never creates an SDK; returns null when there is no holder or the holder is still empty.
AdMediationSdk* FindAdSdk(Engine& engine) {
  auto* holder = engine.FindService<AdSdkHolder>();
  return holder ? holder->sdk.get() : nullptr;
}

}  // namespace tb
