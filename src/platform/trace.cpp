#include "platform/trace.h"

#include <algorithm>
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
  const double rounded = std::round(t * 1000.0) / 1000.0;
  earliestSince_ = std::min(earliestSince_, rounded);
  latestSince_ = std::max(latestSince_, rounded);
  out["t"] = rounded;
  for (auto it = line.begin(); it != line.end(); ++it) out[it.key()] = it.value();
  if (file_) {
    const std::string s = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(s.data(), 1, s.size(), file_);
    std::fputc('\n', file_);
  }
  if (keep_) lines_.push_back(std::move(out));
}

bool Tracer::ClockWentBack(double& latestBefore, double& earliestSince) {
  const bool back = earliestSince_ < latestBefore_;
  latestBefore = latestBefore_;
  earliestSince = earliestSince_;
  latestBefore_ = std::max(latestBefore_, latestSince_);
  earliestSince_ = 1e300;
  return back;
}

std::vector<nlohmann::json> Tracer::Of(const std::string& kind) const {
  std::vector<nlohmann::json> out;
  for (const auto& l : lines_)
    if (l.contains(kind)) out.push_back(l);
  return out;
}

}  // namespace tb
