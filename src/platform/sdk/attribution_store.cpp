#include "platform/sdk/attribution_store.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/durable_file.h"
#include "platform/engine.h"

namespace tb {

std::unique_ptr<AttributionSdk> MakeDefaultAttributionSdk(Engine& engine) {
  return std::make_unique<AttributionStore>(engine);
}

namespace {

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

AttributionStore::~AttributionStore() = default;

void AttributionStore::LoadOrMakeInstallId() {
  if (file_.empty()) {
    installId_ = RandomInstallId();
    return;
  }
  const std::filesystem::path idFile = engine_.DataDir() / kInstallIdFileName;
  std::string existing = ReadFile(idFile, 1024).value_or("");
  if (const size_t end = existing.find('\n'); end != std::string::npos) existing.resize(end);
  if (IsInstallId(existing)) {
    installId_ = existing;
    return;
  }
  installId_ = RandomInstallId();
  MakePrivateFolder(engine_.DataDir());
  if (!ReplaceFile(idFile, installId_ + "\n"))
    engine_.Log().Error("attribution store: cannot write " + idFile.string() + ": " + std::strerror(errno));
}

// Opened at the first record, so that a game that earns nothing writes no file.
bool AttributionStore::OpenFile() {
  if (lines_.IsOpen()) return true;
  if (lines_.Open(file_, engine_.Log(), "attribution file")) return true;
  engine_.Log().Error("attribution store: cannot open " + file_.string() + ": " + std::strerror(errno));
  return false;
}

void AttributionStore::ForgetMe() {
  records_.clear();
  lines_.Close();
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

  // Stored first, traced after: a traced record was already on disk.
  bool stored = false;
  if (!file_.empty() && OpenFile()) {
    stored = lines_.Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    // A full disk fails every record: said once, and once more when writing works again.
    if (!stored && !failing_) engine_.Log().Error("attribution store: cannot write " + file_.string() + ": " + std::strerror(errno));
    if (stored && failing_) engine_.Log().Info("attribution store: writing to " + file_.string() + " again");
    failing_ = !stored;
  }

  Tracer& trace = engine_.Trace();
  if (!trace.Active()) return;
  nlohmann::json pairs = nlohmann::json::array();
  for (const auto& [key, value] : record.additionalParameters) pairs.push_back({key, value});
  trace.Write({{"attribution",
                {{"monetizationNetwork", record.monetizationNetwork},
                 {"mediationNetwork", record.mediationNetwork},
                 {"revenue", record.revenue},
                 {"currency", record.currency},
                 {"additionalParameters", pairs}}}});
  if (stored)
    trace.Write({{"stored", "attribution"}, {"monetizationNetwork", record.monetizationNetwork}, {"revenue", record.revenue}});
}

}  // namespace tb
