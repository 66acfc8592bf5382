#include "ads/ad_deployment_settings.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace tb {

bool IsAdUnitId(std::string_view id) {
  if (id.size() != 16) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool IsSdkKey(std::string_view key) {
  if (key.size() != 86) return false;
  for (char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

namespace {

// Applies one settings file over `out`; a missing file changes nothing.
void ReadSettingsFile(Engine& engine, const std::filesystem::path& file, AdDeploymentSettings& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  Logger& log = engine.Log();
  const std::string where = std::string(AdDeploymentSettings::kFileName) + ": ";
  if (!j.is_object()) {
    log.Error(where + "not a JSON object; the ad settings keep their scene values");
    return;
  }
  struct Entry {
    const char* key;
    std::optional<std::string>* target;
    bool (*valid)(std::string_view);
    const char* form;
    bool secret;
  };
  const Entry entries[] = {
      {"BannerUnitId", &out.bannerUnitId, IsAdUnitId, "16 lowercase hexadecimal digits", false},
      {"MrecUnitId", &out.mrecUnitId, IsAdUnitId, "16 lowercase hexadecimal digits", false},
      {"InterstitialUnitId", &out.interstitialUnitId, IsAdUnitId, "16 lowercase hexadecimal digits", false},
      {"RewardedUnitId", &out.rewardedUnitId, IsAdUnitId, "16 lowercase hexadecimal digits", false},
      {"AppOpenUnitId", &out.appOpenUnitId, IsAdUnitId, "16 lowercase hexadecimal digits", false},
      {"SdkKey", &out.sdkKey, IsSdkKey, "86 letters and digits", true},
      {"adPlatform", &out.adPlatform, [](std::string_view v) { return !v.empty(); }, "a non-empty string", false},
      {"attributionMediationNetwork", &out.attributionMediationNetwork, [](std::string_view v) { return !v.empty(); },
       "a non-empty string", false},
  };
  for (auto it = j.begin(); it != j.end(); ++it) {
    const Entry* entry = nullptr;
    for (const Entry& e : entries)
      if (it.key() == e.key) entry = &e;
    if (!entry) {
      log.Warning(where + "unknown setting \"" + it.key() + "\" ignored");
      continue;
    }
    if (!it.value().is_string() || !entry->valid(it.value().get_ref<const std::string&>())) {
      log.Warning(where + entry->key + " must be " + entry->form + "; the scene value is kept");
      continue;
    }
    *entry->target = it.value().get<std::string>();
    if (entry->secret) log.Info(where + entry->key + " set from the deployment settings");
  }
}

}  // namespace

AdDeploymentSettings ReadAdDeploymentSettings(Engine& engine) {
  AdDeploymentSettings out;
  ReadSettingsFile(engine, engine.Assets().Root() / AdDeploymentSettings::kFileName, out);
  if (!engine.DataDir().empty()) ReadSettingsFile(engine, engine.DataDir() / AdDeploymentSettings::kFileName, out);
  return out;
}

}  // namespace tb
