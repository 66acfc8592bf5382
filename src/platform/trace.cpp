#include "platform/trace.h"

#include <cmath>

#include "platform/engine.h"

namespace tb {

Tracer::~Tracer() { Close(); }

bool Tracer::Open(const std::filesystem::path& file) {
  Close();
  file_ = std::fopen(file.c_str(), "w");
  return file_ != nullptr;
}

void Tracer::Close() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void Tracer::Write(nlohmann::json line) {
  if (!Active()) return;
  nlohmann::json out = nlohmann::json::object();
  out["t"] = std::round(engine_.Now() * 1000.0) / 1000.0;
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
