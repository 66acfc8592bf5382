#pragma once
// The local attribution store: the stand-in behind the attribution SDK interface. Each ad-revenue
// record is appended as one JSON line to attribution.jsonl in the data folder through the engine's
// durable writer, and counts as stored (its `stored` trace line) once it is on disk, synced; with no
// data folder the records live in memory only. Each record
// carries an install id that is random (never a device id) and kept in the data folder. A record
// torn by a kill is cut off when the file is next opened.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/attribution_sdk.h"
#include "platform/durable_file.h"
#include "platform/durable_writer.h"

namespace tb {

class AttributionStore : public AttributionSdk {
 public:
  static constexpr const char* kFileName = "attribution.jsonl";
  static constexpr const char* kInstallIdFileName = "attribution_install_id";

  explicit AttributionStore(Engine& engine);
  ~AttributionStore() override;
  AttributionStore(const AttributionStore&) = delete;
  AttributionStore& operator=(const AttributionStore&) = delete;

  void LogAdRevenue(const AdRevenueRecord& record) override;
  // Drops the records, deletes the file and the install id file, and keeps whatever comes later
  // in memory only, under a new install id, until the next start.
  void ForgetMe() override;

  // Every record logged in this process, in order.
  const std::vector<AdRevenueRecord>& Records() const { return records_; }
  // Empty when the store lives in memory.
  const std::filesystem::path& File() const { return file_; }
  const std::string& InstallId() const { return installId_; }

 private:
  void LoadOrMakeInstallId();

  Engine& engine_;
  std::filesystem::path file_;
  // Opened at the first record, so that a game that earns nothing writes no file. Touched by the
  // durable writer only, while it has writes of this store queued.
  JsonLinesFile lines_;
  FailureLog failures_;
  std::string installId_;
  std::vector<AdRevenueRecord> records_;
};

}  // namespace tb
