/*
 * Keeps ad-revenue records in memory and, when there is a data folder, appends each as a JSON line
 * through the engine's durable writer. The constructor sets file_ first, since an empty file_
 * means memory only and decides how the install id is obtained. LogAdRevenue builds the line on
 * the caller's side and queues one job to write it and one callback to report the outcome. Both
 * capture the store, so the destructor and ForgetMe drain the writer before anything they use goes
 * away.
 */
#include "platform/sdk/attribution_store.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/durable_file.h"
#include "platform/engine.h"

namespace tb {

std::unique_ptr<AttributionSdk> MakeDefaultAttributionSdk(Engine& engine) {
  return std::make_unique<AttributionStore>(engine);
}

namespace {

// Accepts 32 lower-case hex digits without dashes. isxdigit takes both cases, so capitals are
// ruled out separately.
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
  // One draw per digit, of which the low four bits are used: 13 gives 'd'.
  for (int i = 0; i < 32; ++i) id.push_back(kHex[device() & 0xF]);
  return id;
}

}  // namespace

AttributionStore::AttributionStore(Engine& engine) : engine_(engine), lines_(engine.Files()) {
  if (!engine_.DataDir().empty()) file_ = engine_.DataDir() / kFileName;
  LoadOrMakeInstallId();
}

// The writer uses the file until its last record is on disk.
AttributionStore::~AttributionStore() { engine_.Writer().Drain(); }

void AttributionStore::LoadOrMakeInstallId() {
  if (file_.empty()) {
    installId_ = RandomInstallId();
    return;
  }
  const std::filesystem::path idFile = engine_.DataDir() / kInstallIdFileName;
  std::string existing = ReadFile(idFile, 1024, engine_.Files()).value_or("");
  // The id is written with a line end, so the text is cut at the first one; a file without any is
  // taken whole.
  if (const size_t end = existing.find('\n'); end != std::string::npos) existing.resize(end);
  if (IsInstallId(existing)) {
    installId_ = existing;
    return;
  }
  // Reached when the file is absent, unreadable or malformed alike. The folder is made before the
  // write is queued.
  installId_ = RandomInstallId();
  MakePrivateFolder(engine_.DataDir());
  engine_.Writer().Queue(ReplaceFileWork(engine_.Files(), idFile, installId_ + "\n", "attribution store: cannot write "),
      [this](const WriteOutcome& outcome) {
        if (!outcome.ok) engine_.Log().Error(outcome.problem);
      });
}

void AttributionStore::ForgetMe() {
  records_.clear();
  // What is queued reaches the file before it goes, and the writer is done with it.
  engine_.Writer().Drain();
  lines_.Close();
  installId_ = RandomInstallId();
  if (file_.empty()) return;
  // Cleared so that later records stay in memory; the files to delete are therefore named from the
  // data folder again.
  file_.clear();
  std::error_code ec;
  std::filesystem::remove(engine_.DataDir() / kFileName, ec);
  std::filesystem::remove(engine_.DataDir() / kInstallIdFileName, ec);
}

void AttributionStore::LogAdRevenue(const AdRevenueRecord& record) {
  records_.push_back(record);

  // Ordered, so that the additional parameters stay in the order they were added.
  nlohmann::ordered_json line;
  // Engine time to the millisecond: 12.34567 is written as 12.346.
  line["t"] = std::round(engine_.Now() * 1000.0) / 1000.0;
  line["install"] = installId_;
  line["monetizationNetwork"] = record.monetizationNetwork;
  line["mediationNetwork"] = record.mediationNetwork;
  line["revenue"] = record.revenue;
  line["currency"] = record.currency;
  line["additionalParameters"] = nlohmann::ordered_json::object();
  for (const auto& [key, value] : record.additionalParameters) line["additionalParameters"][key] = value;

  // The moment the game logs the record; its `stored` line comes once it is on disk.
  Tracer& trace = engine_.Trace();
  if (trace.Active()) {
    // The trace uses the plain JSON type, which sorts object keys, so the parameters go in as
    // [key, value] pairs: "b" added before "a" stays first.
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [key, value] : record.additionalParameters) pairs.push_back({key, value});
    trace.Write({{"attribution",
                  {{"monetizationNetwork", record.monetizationNetwork},
                   {"mediationNetwork", record.mediationNetwork},
                   {"revenue", record.revenue},
                   {"currency", record.currency},
                   {"additionalParameters", pairs}}}});
  }

  if (file_.empty()) return;
  // The text is finished here and the path copied, so the writer's job reads neither the caller's
  // record nor file_.
  auto write = [this, file = file_, text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)] {
    WriteOutcome outcome;
    // A failed open leaves the file closed, so the next record tries again.
    if (!lines_.IsOpen() && !lines_.Open(file, "attribution file", outcome.warning)) {
      outcome.problem = "attribution store: cannot open " + file.string() + ": " + std::generic_category().message(errno);
      return outcome;
    }
    outcome.ok = lines_.Append(text);
    if (!outcome.ok)
      outcome.problem = "attribution store: cannot write " + file.string() + ": " + std::generic_category().message(errno);
    return outcome;
  };
  // Network and revenue are copied because the record belongs to the caller and may be gone when
  // the outcome arrives.
  auto written = [this, network = record.monetizationNetwork, revenue = record.revenue](const WriteOutcome& outcome) {
    failures_.Report(engine_.Log(), outcome, "attribution store: writing to " + file_.string() + " again");
    Tracer& trace = engine_.Trace();
    if (outcome.ok && trace.Active())
      trace.Write({{"stored", "attribution"}, {"monetizationNetwork", network}, {"revenue", revenue}});
  };
  engine_.Writer().Queue(std::move(write), std::move(written));
}

}  // namespace tb
