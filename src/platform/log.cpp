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

void Logger::Write(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text), engine_.Now()});
  if (lines_.size() > kKeep) lines_.pop_front();
  if (echoAll_ || (echoProblems_ && level != LogLevel::Info))
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
  Tracer& trace = engine_.Trace();
  if (trace.Active()) trace.Write({{"log", std::string(text)}, {"level", LogLevelName(level)}});
}

bool Logger::Contains(std::string_view text) const { return Count(text) > 0; }

size_t Logger::Count(std::string_view text) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.text == text) ++n;
  return n;
}

}  // namespace tb
