#pragma once
// The deployment's ad settings: ads.json shipped with the assets, then ads.json in the data
// folder, may replace the ad unit ids, the SDK key, the "ad_platform" value and the attribution
// identifier of the mediation network. The SDK key lives only there, never in the code. Values
// of the wrong form are refused with a warning that names the setting; the SDK key's value is
// never written anywhere.
#include <optional>
#include <string>
#include <string_view>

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
};

// 16 lowercase hexadecimal digits.
bool IsAdUnitId(std::string_view id);
// 86 letters and digits.
bool IsSdkKey(std::string_view key);

// Reads ads.json from the assets folder, then from the data folder (which wins). A missing file
// replaces nothing.
// A file that is not a JSON object is logged as an error and replaces nothing.
AdDeploymentSettings ReadAdDeploymentSettings(Engine& engine);

}  // namespace tb
