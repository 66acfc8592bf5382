#pragma once
// The deployment's ad settings: the ad unit ids, the SDK key, the names of the revenue reports,
// the audience told to the ad SDK and the family profile. They come from ads.json shipped with the
// assets, then from the device-side file the runner is given (--ads-settings; a debug build also
// reads ads.json in the data folder when no file is given). The SDK key lives only there, never in
// the code. Values of the wrong form are refused with a warning that names the setting; each
// setting taken is logged with where it came from; the SDK key's value is never written anywhere.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ad_mediation_sdk.h"

namespace tb {

class Engine;

struct AdDeploymentSettings {
  static constexpr const char* kFileName = "ads.json";

  std::optional<std::string> bannerUnitId;
  std::optional<std::string> mrecUnitId;
  std::optional<std::string> interstitialUnitId;
  std::optional<std::string> rewardedUnitId;
  std::optional<std::string> appOpenUnitId;
  std::optional<std::string> sdkKey;
  std::optional<std::string> adPlatform;
  std::optional<std::string> attributionMediationNetwork;
  // The audience told to the ad SDK before it starts: a children's game by default.
  bool childDirected = true;
  AdContentRating maxAdContentRating = AdContentRating::G;
  // Family profile. 0: every full-screen request is made as the game is designed; otherwise a
  // request within this many seconds after the last full-screen ad closed is skipped.
  double minSecondsBetweenFullScreenAds = 0.0;
  // Replaces the consent card's message (the scene's text is kept when absent).
  std::optional<std::string> consentText;
};

// 16 lowercase hexadecimal digits.
bool IsAdUnitId(std::string_view id);
// 86 letters and digits.
bool IsSdkKey(std::string_view key);
// 1 to 40 letters, digits, spaces, '_', '-' and '.': a name that lands in every revenue record.
bool IsReportName(std::string_view name);
// 1 to 600 bytes of UTF-8 text without control characters other than line breaks.
bool IsConsentText(std::string_view text);

// The process's settings, read once (on first use) from the shipped file and then the
// device-side one, which wins setting by setting. A missing file replaces nothing; a file that
// is not a JSON object is logged as an error (the file, the JSON path, what was expected) and
// replaces nothing.
const AdDeploymentSettings& DeploymentSettings(Engine& engine);

// The shipped ads.json is content: before anything runs, a bad one is refused like a bad scene.
// Throws SceneError naming the file, the JSON path and what was expected; no file is fine.
void CheckShippedAdSettings(const std::filesystem::path& assetsDir);

}  // namespace tb
