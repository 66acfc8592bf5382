/*
 * Wipes the player's data in two stages: ForgetDevice has the running preferences and SDKs forget
 * first, then ForgetDataFolder deletes what lies on disk. IsPlayerDataEntry is the one filter
 * between them, so an entry it doesn't match survives the wipe.
 */
#include "platform/forget_device.h"

#include "platform/analytics_sdk.h"
#include "platform/attribution_sdk.h"
#include "platform/engine.h"
#include "platform/sdk/analytics_store.h"
#include "platform/sdk/attribution_store.h"

namespace tb {

bool IsPlayerDataEntry(const std::string& name) {
  for (const char* folder : {"songs", "pictures"})
    if (name == folder) return true;
  // Each file with the names its writers give its temporary and set-aside copies.
  for (const char* file : {PreferenceStore::kFileName, AnalyticsStore::kFileName, AnalyticsStore::kInstallIdFileName,
                           AttributionStore::kFileName, AttributionStore::kInstallIdFileName}) {
    const std::string base = file;
    // The name must equal the base or continue with a dot: for a base of x.json, x.json.tmp
    // matches and x.jsonl does not.
    if (name == base || (name.size() > base.size() && name.starts_with(base) && name[base.size()] == '.')) return true;
  }
  return false;
}

std::vector<std::string> ForgetDataFolder(const std::filesystem::path& dir, std::string* problem) {
  namespace fs = std::filesystem;
  std::vector<std::string> removed;
  std::error_code ec;
  // Matches are collected before deleting, because changing a directory while iterating over it
  // leaves unspecified what the iterator still sees.
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (IsPlayerDataEntry(entry.path().filename().string())) entries.push_back(entry.path());
  // A folder that doesn't exist holds nothing to forget, so it gives an empty result and no
  // problem.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    if (problem) *problem = "cannot read the data folder " + dir.string() + ": " + ec.message();
    return removed;
  }
  for (const fs::path& p : entries) {
    std::error_code rec;
    // remove_all deletes a link itself, not what it points to.
    fs::remove_all(p, rec);
    if (rec) {
      if (problem) *problem = "cannot delete " + p.string() + ": " + rec.message();
      // One stubborn entry doesn't stop the others from being deleted.
      continue;
    }
    removed.push_back(p.filename().string());
  }
  return removed;
}

bool ForgetDevice(Engine& engine) {
  engine.Prefs().Forget();
  if (AnalyticsSdk* analytics = FindAnalyticsSdk(engine)) analytics->ResetAnalyticsData();
  if (AttributionSdk* attribution = FindAttributionSdk(engine)) attribution->ForgetMe();
  // Without a data folder there are no files to delete, and the in-memory reset is the whole job.
  if (engine.DataDir().empty()) {
    engine.Log().Info("this device's data was forgotten");
    return true;
  }
  std::string problem;
  const std::vector<std::string> removed = ForgetDataFolder(engine.DataDir(), &problem);
  // The message is the failure signal; the list can be non-empty even when an entry stayed behind.
  if (!problem.empty()) {
    engine.Log().Error("forgetting this device: " + problem);
    return false;
  }
  engine.Log().Info("this device's data was forgotten (" + std::to_string(removed.size()) + " entries deleted)");
  return true;
}

}  // namespace tb
