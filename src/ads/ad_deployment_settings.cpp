/*
 * Loads the ad settings from JSON files, checks every value against the form it must have and
 * stores the accepted ones over the defaults. ReadSettingsJson yields the parsed object and
 * ApplySettings sorts its keys into taken and refused ones; two callers share this pair. The check
 * of the shipped file throws on the first refusal, while the run-time load logs refusals and goes
 * on. At run time the shipped file is applied first and a device-side file second to the same
 * struct, so the order of the two calls decides which value wins.
 */
#include "ads/ad_deployment_settings.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/json_text.h"
#include "platform/scene_file.h"

namespace tb {

namespace {

// Also the length at which an unknown setting's name is cut before it is logged.
constexpr size_t kMaxReportName = 40;
// Counted in bytes, so text with accented letters or emoji reaches the limit with fewer
// characters.
constexpr size_t kMaxConsentText = 600;
constexpr double kMaxAdIntervalSeconds = 3600.0;
// Larger files are not settings; they are refused unread.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// Continuation bytes have the bit pattern 10xxxxxx. In C3 A9, A9 & C0 is 80 and passes, while C3 &
// C0 is C0 and does not.
bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool IsAdUnitId(std::string_view id) {
  if (id.size() != 16) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The cast to unsigned char matters: isalnum is undefined for negative values, which bytes above
// 7F have where char is signed.
bool IsSdkKey(std::string_view key) {
  if (key.size() != 86) return false;
  for (char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsReportName(std::string_view name) {
  if (name.empty() || name.size() > kMaxReportName) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '_' && c != '-' && c != '.') return false;
  return true;
}

// Walks the text one UTF-8 sequence at a time: the lead byte tells how many continuation bytes
// must follow, and i then jumps past them all.
bool IsConsentText(std::string_view text) {
  if (text.empty() || text.size() > kMaxConsentText) return false;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    if (c < 0x80) {
      // Of the control characters only the line feed passes; tab, carriage return and DEL refuse
      // the whole text.
      if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
    } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
      // C0 and C1 are left out because they could only start overlong forms of plain ASCII.
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
      // Leads from F5 up would encode values beyond U+10FFFF.
      extra = 3;
    } else {
      return false;
    }
    // Keeps the loop below inside the text. For the two bytes E2 82, i is 0 and extra is 2, so 0 +
    // 2 >= 2 refuses before text[2] is read.
    if (extra > 0 && i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k)
      if (!IsUtf8Continuation(static_cast<unsigned char>(text[i + k]))) return false;
    i += extra + 1;
  }
  return true;
}

namespace {

using Json = nlohmann::json;

// The settings file as JSON; nullopt when there is none. Throws JsonTextError saying what was
// expected of a file that is there but unusable as a whole.
std::optional<Json> ReadSettingsJson(const std::filesystem::path& file) {
  // The error_code overloads report failure without throwing, so callers have to expect only
  // JsonTextError from these checks.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  // If the size can't be read, file_size returns the largest uintmax_t, which is over the limit,
  // so that case is refused as well.
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxFileBytes)
    throw JsonTextError("a settings file of at most 64 KB");
  std::ifstream in(file, std::ios::binary);
  // A file that can't be opened is treated like a missing one.
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  Json j = ParseJsonText(text.str());
  if (!j.is_object()) throw JsonTextError("a JSON object of deployment settings");
  return j;
}

// A setting that was not taken: its name (kept to plain characters) and, when it is a known
// one, the form it must have.
struct Refusal {
  std::string name;
  // Null for an unknown setting; both users of Refusal test it before building their message.
  // Otherwise it points to a string literal, so it needs no owner.
  const char* form;
};

// Applies the settings of `j` over `out`; returns the refused ones and names the taken ones.
std::vector<Refusal> ApplySettings(const Json& j, AdDeploymentSettings& out, std::vector<const char*>& taken) {
  std::vector<Refusal> refused;
  // One entry a setting: `take` checks the value and stores it, returning false when it is refused.
  struct Entry {
    const char* key;
    const char* form;
    bool secret;
    std::function<bool(const Json&)> take;
  };
  // Builds a `take` function for a text setting from its target field and its validator. It keeps
  // a pointer into `out`, so the entries must not outlive this call. A refused value leaves the
  // target as it was.
  auto string = [](std::optional<std::string>* target, bool (*valid)(std::string_view)) {
    return [target, valid](const Json& v) {
      if (!v.is_string() || !valid(v.get_ref<const std::string&>())) return false;
      *target = v.get<std::string>();
      return true;
    };
  };
  constexpr const char* kUnitForm = "16 lowercase hexadecimal digits";
  constexpr const char* kNameForm = "1 to 40 letters, digits, spaces, '_', '-' or '.'";
  const Entry entries[] = {
      {"BannerUnitId", kUnitForm, false, string(&out.bannerUnitId, IsAdUnitId)},
      {"MrecUnitId", kUnitForm, false, string(&out.mrecUnitId, IsAdUnitId)},
      {"InterstitialUnitId", kUnitForm, false, string(&out.interstitialUnitId, IsAdUnitId)},
      {"RewardedUnitId", kUnitForm, false, string(&out.rewardedUnitId, IsAdUnitId)},
      {"AppOpenUnitId", kUnitForm, false, string(&out.appOpenUnitId, IsAdUnitId)},
      {"SdkKey", "86 letters and digits", true, string(&out.sdkKey, IsSdkKey)},
      {"adPlatform", kNameForm, false, string(&out.adPlatform, IsReportName)},
      {"attributionMediationNetwork", kNameForm, false, string(&out.attributionMediationNetwork, IsReportName)},
      {"childDirected", "true or false", false,
       [&out](const Json& v) {
         if (!v.is_boolean()) return false;
         out.childDirected = v.get<bool>();
         return true;
       }},
      {"maxAdContentRating", "one of \"G\", \"PG\", \"T\", \"MA\"", false,
       [&out](const Json& v) { return v.is_string() && AdContentRatingFromName(v.get<std::string>(), out.maxAdContentRating); }},
      {"minSecondsBetweenFullScreenAds", "a number of seconds from 0 to 3600", false,
       [&out](const Json& v) {
         // Whole numbers and fractions both pass, and both ends of the range are allowed: 0, 30,
         // 30.5 and 3600 are taken, -1 and 3601 are not.
         if (!v.is_number()) return false;
         const double s = v.get<double>();
         if (!std::isfinite(s) || s < 0.0 || s > kMaxAdIntervalSeconds) return false;
         out.minSecondsBetweenFullScreenAds = s;
         return true;
       }},
      {"consentText", "1 to 600 bytes of text without control characters", false,
       string(&out.consentText, IsConsentText)},
  };
  // nlohmann::json keeps its keys sorted by byte value, so refusals come out in that order and not
  // in the file's: "SdkKey" comes before "adPlatform".
  for (auto it = j.begin(); it != j.end(); ++it) {
    const Entry* entry = nullptr;
    for (const Entry& e : entries)
      if (it.key() == e.key) entry = &e;
    if (!entry) {
      // The name is the file's own text: cut and kept to plain characters before it is logged.
      std::string name = it.key().substr(0, kMaxReportName);
      // For example "my key!" is logged as "my?key?". A multi-byte character gives one '?' per
      // byte, so cutting through one does no harm.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '?';
      refused.push_back({name, nullptr});
      continue;
    }
    if (!entry->take(it.value())) {
      // Reports the name and the expected form but not the value, which keeps a mistyped SDK key
      // out of messages.
      refused.push_back({entry->key, entry->form});
      continue;
    }
    // The pointer stays valid after `entries` is gone because the keys are string literals.
    taken.push_back(entry->key);
  }
  return refused;
}

// Applies one settings file over `out`; a missing file changes nothing. `origin` names the file in
// log lines.
void ReadSettingsFile(Engine& engine, const std::filesystem::path& file, const std::string& origin,
                      AdDeploymentSettings& out) {
  Logger& log = engine.Log();
  const std::string where = origin + ": ";
  std::optional<Json> j;
  try {
    j = ReadSettingsJson(file);
  } catch (const JsonTextError& e) {
    // A failure of the file as a whole is reported at the JSON root, and nothing from that file is
    // applied.
    log.Error(where + "at /: expected " + e.what() + "; the ad settings keep their scene values");
    return;
  }
  if (!j) return;
  std::vector<const char*> taken;
  for (const Refusal& r : ApplySettings(*j, out, taken)) {
    if (r.form) log.Warning(where + r.name + " must be " + r.form + "; the scene value is kept");
    else log.Warning(where + "unknown setting \"" + r.name + "\" ignored");
  }
  // Where each setting came from; never the key's value.
  for (const char* key : taken) log.Info(where + key + " set from the deployment settings");
}

}  // namespace

// Runs the same checks as the run-time load on a throwaway struct, so it changes no live setting.
// Unlike that load, it makes an unknown name an error.
void CheckShippedAdSettings(const std::filesystem::path& assetsDir) {
  const std::filesystem::path file = assetsDir / AdDeploymentSettings::kFileName;
  std::optional<Json> j;
  try {
    j = ReadSettingsJson(file);
  } catch (const JsonTextError& e) {
    throw SceneError(file.string(), "", e.what());
  }
  if (!j) return;
  AdDeploymentSettings ignored;
  std::vector<const char*> taken;
  const std::vector<Refusal> refused = ApplySettings(*j, ignored, taken);
  if (!refused.empty())
    throw SceneError(file.string(), "/" + refused.front().name, refused.front().form ? refused.front().form : "a known setting");
}

// The returned reference points into the Holder that the engine's service keeps, so it must not be
// used after that service is gone.
const AdDeploymentSettings& DeploymentSettings(Engine& engine) {
  struct Holder {
    AdDeploymentSettings settings;
  };
  return engine
      .Service<Holder>([&engine] {
        auto h = std::make_unique<Holder>();
        // Applied first as the base. If it sets childDirected and adPlatform and the device file
        // sets just adPlatform, childDirected keeps the shipped value.
        ReadSettingsFile(engine, engine.Assets().Root() / AdDeploymentSettings::kFileName,
                         std::string("shipped ") + AdDeploymentSettings::kFileName, h->settings);
        const std::filesystem::path& device = engine.Options().deploymentSettingsFile;
        // A file given in the options also rules out the data folder's file in a debug build,
        // since that branch is the `else` of this test.
        if (!device.empty()) {
          ReadSettingsFile(engine, device, device.filename().string(), h->settings);
        }
#ifndef NDEBUG
        // A debug build also takes a device's own file from its data folder.
        else if (!engine.DataDir().empty()) {
          ReadSettingsFile(engine, engine.DataDir() / AdDeploymentSettings::kFileName,
                           AdDeploymentSettings::kFileName, h->settings);
        }
#endif
        return h;
      })
      .settings;
}

}  // namespace tb
