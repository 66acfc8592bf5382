#pragma once
// The local analytics store: the stand-in behind the analytics SDK interface. Every event becomes
// one JSON line (UTC time, install id, event name, parameters in order) appended to
// analytics.jsonl in the data folder through the engine's durable writer, and counts as stored
// (its `stored` trace line) once it is on disk, synced. While collection
// is off (before consent and before the game enables it) events are only held in memory, at most
// kMaxHeldEvents of them (the oldest dropped first), and written in order once it is switched on;
// nothing is written while it is off. The install id is random, made once per install and kept
// beside it. With no data folder, records are kept in memory only.
#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/analytics_sdk.h"
#include "platform/durable_file.h"
#include "platform/engine.h"

namespace tb {

class AnalyticsStore : public AnalyticsSdk, public FrameSystem {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr const char* kInstallIdFileName = "analytics_install_id";
  static constexpr size_t kMaxHeldEvents = 1000;

  explicit AnalyticsStore(Engine& engine);
  ~AnalyticsStore() override;
  AnalyticsStore(const AnalyticsStore&) = delete;
  AnalyticsStore& operator=(const AnalyticsStore&) = delete;

  // Runs `continuation` on a worker thread with the configured status.
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override;
  void DefaultInstance() override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override;
  // Drops the held events and the records, deletes the file and the install id file, and keeps
  // whatever comes later in memory only, under a new install id, until the next start.
  void ResetAnalyticsData() override;

  // 1 to 40 letters, digits and underscores, starting with a letter.
  static bool IsValidName(std::string_view name);

  // What later dependency checks report (tests).
  void SetDependencyStatus(DependencyStatus status) { status_ = status; }
  // Blocks until every dependency check started so far has run its continuation (tests).
  void WaitForDependencyChecks();
  int DependencyChecksStarted() const { return checksStarted_; }
  bool HasDefaultInstance() const { return defaultInstance_; }
  bool CollectionEnabled() const { return collectionEnabled_; }
  // Events logged while collection is off and not written yet; those dropped past the bound.
  size_t HeldEvents() const { return held_.size(); }
  size_t DroppedEvents() const { return dropped_; }

  // Step 4 of the frame: lets dependency checks finish (they take no time here, so the moment
  // collection turns on is the same in every run), then writes the held events once it is on.
  void Advance(double dt, double wallDt) override;

  const std::string& InstallId() const { return installId_; }
  // Empty when records are kept in memory only.
  const std::filesystem::path& File() const { return path_; }
  // The lines this store has written since it was made, without their line ends.
  std::vector<std::string> Records() const;

 private:
  void OpenFile();
  void LoadInstallId();
  // Queues one record; its `stored` trace line marks it durable.
  void Append(const std::string& line, const std::string& event);
  // A record's outcome from the writer, on the main thread.
  void Written(const WriteOutcome& outcome, const std::string& event);
  void WriteHeld();

  struct HeldEvent {
    std::string line;
    std::string event;
  };
  // Main thread only.
  std::deque<HeldEvent> held_;
  size_t dropped_ = 0;

  Engine& engine_;
  // Touched by the durable writer only, while it has writes of this store queued.
  JsonLinesFile file_;
  // The file records go to, empty while they stay in memory (main thread).
  std::filesystem::path path_;
  FailureLog failures_;
  std::string installId_;
  mutable std::mutex recordsMutex_;
  std::vector<std::string> records_;

  std::atomic<DependencyStatus> status_{DependencyStatus::Available};
  std::atomic<bool> defaultInstance_{false};
  std::atomic<bool> collectionEnabled_{false};
  std::atomic<int> checksStarted_{0};
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex workersMutex_;
  std::vector<Worker> workers_;
};

// The process's default analytics SDK.
std::unique_ptr<AnalyticsSdk> MakeDefaultAnalyticsSdk(Engine& engine);

}  // namespace tb
