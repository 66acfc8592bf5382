#pragma once
// The trace: one JSON object a line, each with `t` (game seconds, millisecond precision) and one
// kind. Written to a file for the runner and optionally kept in memory for tests.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tb {

class Engine;

class Tracer {
 public:
  explicit Tracer(Engine& engine) : engine_(engine) {}
  ~Tracer();

  // Opens the trace file; returns false when it cannot be written. A trace that starts after the
  // engine was made begins with the log lines written before it (start-up errors), at their times.
  bool Open(const std::filesystem::path& file);
  void Close();
  void KeepInMemory(bool keep);
  bool Active() const { return file_ || keep_ || watch_; }
  // Tracks the times of the lines without keeping them, for ClockWentBack.
  void WatchClock() { watch_ = true; }
  // Whether a line written since the last call is earlier than the latest line before it; then
  // starts over. Lines of one frame may differ (a routine's line carries its own deadline), but
  // no frame's line is earlier than a line of the frames before.
  bool ClockWentBack(double& latestBefore, double& earliestSince);
  // What a child types is kept out of the trace (only its length) unless this is set.
  void RecordTypedText(bool record) { recordTypedText_ = record; }
  bool RecordsTypedText() const { return recordTypedText_; }

  // Adds `t` (the current game time) and writes the line.
  void Write(nlohmann::json line);
  const std::vector<nlohmann::json>& Lines() const { return lines_; }
  // Lines of one kind (those that carry the key `kind`).
  std::vector<nlohmann::json> Of(const std::string& kind) const;
  void Clear() { lines_.clear(); }

 private:
  Engine& engine_;
  std::FILE* file_ = nullptr;
  bool keep_ = false;
  bool watch_ = false;
  double latestBefore_ = 0.0;
  double earliestSince_ = 1e300;
  double latestSince_ = 0.0;
  bool recordTypedText_ = false;
  std::vector<nlohmann::json> lines_;

  void WriteAt(double t, const nlohmann::json& line);
  void WriteEarlierLog();
};

}  // namespace tb
