#pragma once
// The engine's log: plain lines at three levels. Every line also goes to the trace, and the last
// lines are kept for tests to read.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tb {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
  double t;
};

class Engine;

class Logger {
 public:
  explicit Logger(Engine& engine) : engine_(engine) {}
  void Write(LogLevel level, std::string_view text);
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }

  // Also print lines to standard error (the runner's --verbose; warnings and errors always are
  // printed in a window run). Warnings and errors logged before the first call come from start-up
  // (a corrupt preference file), before anyone could see them: that call prints them, whatever
  // it chooses.
  void SetEcho(bool all, bool problems);
  const std::deque<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  size_t Count(std::string_view text) const;
  void Clear() { lines_.clear(); }
  // Error lines written since the engine started, however many were kept.
  uint64_t ErrorCount() const { return errors_; }

 private:
  Engine& engine_;
  std::deque<LogLine> lines_;
  bool echoAll_ = false;
  bool echoProblems_ = false;
  bool echoChosen_ = false;
  uint64_t errors_ = 0;
  static constexpr size_t kKeep = 20000;
};

}  // namespace tb
