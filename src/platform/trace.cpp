#include "platform/trace.h"

#include <cmath>

#include "platform/engine.h"

namespace tb {

Tracer::~Tracer() { Close(); }

bool Tracer::Open(const std::filesystem::path& file) {
  Close();
  const bool wasActive = Active();
  file_ = std::fopen(file.c_str(), "w");
  if (file_ && !wasActive) WriteEarlierLog();
  return file_ != nullptr;
}

void Tracer::KeepInMemory(bool keep) {
  const bool wasActive = Active();
  keep_ = keep;
  if (keep_ && !wasActive) WriteEarlierLog();
}

void Tracer::WriteEarlierLog() {
  for (const LogLine& l : engine_.Log().Lines()) WriteAt(l.t, {{"log", l.text}, {"level", LogLevelName(l.level)}});
}

void Tracer::Close() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void Tracer::Write(nlohmann::json line) {
  if (!Active()) return;
  WriteAt(engine_.Now(), line);
}

void Tracer::WriteAt(double t, const nlohmann::json& line) {
  nlohmann::json out = nlohmann::json::object();
  out["t"] = std::round(t * 1000.0) / 1000.0;
  for (auto it = line.begin(); it != line.end(); ++it) out[it.key()] = it.value();
  if (file_) {
    const std::string s = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(s.data(), 1, s.size(), file_);
    std::fputc('\n', file_);
  }
  if (keep_) lines_.push_back(std::move(out));
}

std::vector<nlohmann::json> Tracer::Of(const std::string& kind) const {
  std::vector<nlohmann::json> out;
  for (const auto& l : lines_)
    if (l.contains(kind)) out.push_back(l);
  return out;
}

}  // namespace tb
