#pragma once
// The trace: one JSON object a line, each with `t` (game seconds, millisecond precision) and one
// kind. Written to a file for the runner and optionally kept in memory for tests.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tb {

class Engine;

class Tracer {
 public:
  // A steady clock in seconds: when lines go to the file.
  using Clock = double (*)();
  explicit Tracer(Engine& engine, Clock clock = SteadySeconds) : engine_(engine), clock_(clock) {}
  ~Tracer();
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;
  static double SteadySeconds();

  // Lines wait in memory and go to the file together at the end of a frame: every frame where
  // frames follow real time (a window's trace follows the game within a frame), else once 1/60 s
  // has passed since they last went, looked at every few frames (a headless run, hundreds of
  // frames a millisecond, writes a few times a run and reads no clock in most frames).
  static constexpr double kHandOverSeconds = 1.0 / 60.0;
  static constexpr int kFramesBetweenLooks = 16;

  // Opens the trace file; returns false when it cannot be written. A trace that starts after the
  // engine was made begins with the log lines written before it (start-up errors), at their times.
  bool Open(const std::filesystem::path& file);
  void Close();
  void KeepInMemory(bool keep);
  bool Active() const { return file_ >= 0 || keep_ || watch_; }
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
  // At the end of every frame: the waiting lines go to the file when it is time. `paced`: frames
  // follow real time.
  void EndFrame(bool paced);
  // Every waiting line goes to the file now.
  void Flush();
  // From a signal handler: what waits goes to the file, with nothing but write(2).
  void Spill();
  const std::vector<nlohmann::json>& Lines() const { return lines_; }
  // Lines of one kind (those that carry the key `kind`).
  std::vector<nlohmann::json> Of(const std::string& kind) const;
  void Clear() { lines_.clear(); }

 private:
  Engine& engine_;
  Clock clock_;
  // The file, and the lines not yet handed to it: a buffer of fixed size, so that it never moves.
  int file_ = -1;
  std::unique_ptr<char[]> pending_;
  // Bytes of whole lines waiting, and how many of them are on their way to the file.
  std::atomic<size_t> used_{0}, sent_{0};
  double handedOverAt_ = 0.0;
  int framesSinceLook_ = 0;
  bool stopSignalsHandled_ = false;
  bool keep_ = false;
  bool watch_ = false;
  double latestBefore_ = 0.0;
  double earliestSince_ = 1e300;
  double latestSince_ = 0.0;
  bool recordTypedText_ = false;
  std::vector<nlohmann::json> lines_;

  void WriteAt(double t, const nlohmann::json& line);
  void WriteEarlierLog();
  void Append(const std::string& line);
  void HandOver();
};

}  // namespace tb
