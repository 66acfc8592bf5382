#include "platform/sdk/attribution_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace tb {

std::unique_ptr<AttributionSdk> MakeDefaultAttributionSdk(Engine& engine) {
  return std::make_unique<AttributionStore>(engine);
}

namespace {

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new directory entry is durable only once its folder is synced too.
void SyncFolder(const std::filesystem::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

bool IsInstallId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string RandomInstallId() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) id.push_back(kHex[device() & 0xF]);
  return id;
}

}  // namespace

AttributionStore::AttributionStore(Engine& engine) : engine_(engine) {
  if (!engine_.DataDir().empty()) file_ = engine_.DataDir() / kFileName;
  LoadOrMakeInstallId();
}

AttributionStore::~AttributionStore() {
  if (fd_ >= 0) ::close(fd_);
}

void AttributionStore::LoadOrMakeInstallId() {
  if (file_.empty()) {
    installId_ = RandomInstallId();
    return;
  }
  const std::filesystem::path idFile = engine_.DataDir() / kInstallIdFileName;
  {
    std::ifstream in(idFile);
    std::string existing;
    if (in && std::getline(in, existing) && IsInstallId(existing)) {
      installId_ = existing;
      return;
    }
  }
  installId_ = RandomInstallId();
  // Written whole or not at all: temp file, fsync, rename, fsync of the folder.
  std::error_code ec;
  std::filesystem::create_directories(engine_.DataDir(), ec);
  const std::filesystem::path temp = idFile.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || !WriteAll(fd, installId_ + "\n") || ::fsync(fd) != 0) {
    if (fd >= 0) ::close(fd);
    engine_.Log().Error("attribution store: cannot write " + idFile.string() + ": " + std::strerror(errno));
    return;
  }
  ::close(fd);
  std::filesystem::rename(temp, idFile, ec);
  if (ec) {
    engine_.Log().Error("attribution store: cannot write " + idFile.string() + ": " + ec.message());
    return;
  }
  SyncFolder(engine_.DataDir());
}

bool AttributionStore::OpenFile() {
  if (fd_ >= 0) return true;
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  const bool existed = std::filesystem::exists(file_, ec);
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    engine_.Log().Error("attribution store: cannot open " + file_.string() + ": " + std::strerror(errno));
    return false;
  }
  if (!existed) SyncFolder(file_.parent_path());
  return true;
}

void AttributionStore::ForgetMe() {
  records_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  installId_ = RandomInstallId();
  if (file_.empty()) return;
  file_.clear();
  std::error_code ec;
  std::filesystem::remove(engine_.DataDir() / kFileName, ec);
  std::filesystem::remove(engine_.DataDir() / kInstallIdFileName, ec);
}

void AttributionStore::LogAdRevenue(const AdRevenueRecord& record) {
  records_.push_back(record);

  // Ordered, so that the additional parameters stay in the order they were added.
  nlohmann::ordered_json line;
  line["t"] = std::round(engine_.Now() * 1000.0) / 1000.0;
  line["install"] = installId_;
  line["monetizationNetwork"] = record.monetizationNetwork;
  line["mediationNetwork"] = record.mediationNetwork;
  line["revenue"] = record.revenue;
  line["currency"] = record.currency;
  line["additionalParameters"] = nlohmann::ordered_json::object();
  for (const auto& [key, value] : record.additionalParameters) line["additionalParameters"][key] = value;

  Tracer& trace = engine_.Trace();
  if (trace.Active()) {
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [key, value] : record.additionalParameters) pairs.push_back({key, value});
    trace.Write({{"attribution",
                  {{"monetizationNetwork", record.monetizationNetwork},
                   {"mediationNetwork", record.mediationNetwork},
                   {"revenue", record.revenue},
                   {"currency", record.currency},
                   {"additionalParameters", pairs}}}});
  }

  if (file_.empty() || !OpenFile()) return;
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (!WriteAll(fd_, text) || ::fsync(fd_) != 0) {
    engine_.Log().Error("attribution store: cannot write " + file_.string() + ": " + std::strerror(errno));
    return;
  }
  if (trace.Active())
    trace.Write({{"stored", "attribution"}, {"monetizationNetwork", record.monetizationNetwork}, {"revenue", record.revenue}});
}

}  // namespace tb
