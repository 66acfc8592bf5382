/*
 * Keeps a bounded history of timestamped lines and passes each one on to standard error and the
 * trace. Write does all of this in one pass; SetEcho steers only the printing, and Contains and
 * Count search the history.
 */
#include "platform/log.h"

#include <cstdio>

#include "platform/engine.h"

namespace tb {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

namespace {
void Print(LogLevel level, std::string_view text) {
  // The precision bounds the read, since a string_view need not end in NUL.
  std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}
}  // namespace

void Logger::SetEcho(bool all, bool problems) {
  if (!echoChosen_)
    for (const LogLine& l : lines_)
      if (all || l.level != LogLevel::Info) Print(l.level, l.text);
  // Set even when both choices are false, so later calls replay nothing.
  echoChosen_ = true;
  echoAll_ = all;
  echoProblems_ = problems;
}

void Logger::Write(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text), engine_.Now()});
  if (level == LogLevel::Error) ++errors_;
  if (lines_.size() > kKeep) lines_.pop_front();
  if (echoAll_ || (echoProblems_ && level != LogLevel::Info)) Print(level, text);
  Tracer& trace = engine_.Trace();
  if (trace.Active()) trace.Write({{"log", std::string(text)}, {"level", LogLevelName(level)}});
}

bool Logger::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts kept lines equal to the whole text, not those merely containing it.
size_t Logger::Count(std::string_view text) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.text == text) ++n;
  return n;
}

}  // namespace tb
