/*
 * Turns each event into one JSON line and hands it to the engine's durable writer, whose outcome
 * callbacks log failures and trace what was stored. The constructor settles the install id, queues
 * the opening of the file and registers for frame steps. LogEvent either holds a finished line
 * while collection is off or passes it to Append; WriteHeld later moves held lines on in order.
 * Dependency checks run on threads of their own, so the flag they may flip is atomic and the
 * thread list has a mutex. Queued work captures the store, which must therefore outlive it.
 */
#include "platform/sdk/analytics_store.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/durable_file.h"
#include "platform/engine.h"

namespace tb {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Applies to event and parameter names alike. CheckName's message spells the limit out as "1 to
// 40", so the two change together.
constexpr size_t kMaxNameLength = 40;

std::string FormatUtc(UtcTime time) {
  using namespace std::chrono;
  // The cast rounds toward zero, so a time before 1970 leaves a negative remainder. For -1 ms the
  // division gives 0 s and -1 ms, which the branch below turns into -1 s and 999 ms:
  // 1969-12-31T23:59:59.999Z.
  const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  long millis = static_cast<long>(ms % 1000);
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buf;
}

// A version 4 UUID from the operating system's entropy: identifies the install, never the device,
// and is independent of the game's seeded random numbers.
std::string MakeInstallId() {
  std::random_device device;
  unsigned char bytes[16];
  for (size_t i = 0; i < sizeof bytes; i += 4) {
    const uint32_t word = device();
    std::memcpy(bytes + i, &word, 4);
  }
  // The version goes into the high half of byte 6 and the variant into the top two bits of byte 8:
  // 0xAB becomes 0x4B, and 0xFF becomes 0xBF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static const char* kHex = "0123456789abcdef";
  std::string id;
  for (size_t i = 0; i < sizeof bytes; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, which puts them at text
    // positions 8, 13, 18 and 23, where LooksLikeInstallId expects them.
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += kHex[bytes[i] >> 4];
    id += kHex[bytes[i] & 0x0F];
  }
  return id;
}

// Checks the shape only: 32 lower-case hex digits and 4 dashes. The version and variant bits are
// not looked at, and upper-case digits are refused.
bool LooksLikeInstallId(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = s[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void CheckName(const std::string& name, const char* what) {
  if (!AnalyticsStore::IsValidName(name))
    throw std::invalid_argument(std::string("invalid analytics ") + what + " name \"" + name +
                                "\": use 1 to 40 letters, digits and underscores, starting with a letter");
}

}  // namespace

// The order matters: LoadInstallId makes the data folder when it has no id to read, and OpenFile
// counts on that folder being there.
AnalyticsStore::AnalyticsStore(Engine& engine) : engine_(engine), file_(engine.Files()) {
  LoadInstallId();
  OpenFile();
  engine_.AddSystem(this);
}

// Leaving the frame loop comes first, then the checks are joined, since a continuation may still
// use the store or turn collection on. Only after that is the flag final. Events held while it is
// off are discarded.
AnalyticsStore::~AnalyticsStore() {
  engine_.RemoveSystem(this);
  WaitForDependencyChecks();
  if (collectionEnabled_) WriteHeld();
  // The writer uses the file until its last record is on disk.
  engine_.Writer().Drain();
}

void AnalyticsStore::Advance(double, double) {
  WaitForDependencyChecks();
  if (collectionEnabled_ && !held_.empty()) WriteHeld();
}

void AnalyticsStore::WriteHeld() {
  // Counted before the loop empties the deque, for the log line below.
  const size_t count = held_.size();
  while (!held_.empty()) {
    HeldEvent e = std::move(held_.front());
    held_.pop_front();
    Append(e.line, e.event);
  }
  std::string text = "analytics collection is on: " + std::to_string(count) + " held events written";
  if (dropped_ > 0) text += ", " + std::to_string(dropped_) + " older ones were dropped";
  engine_.Log().Info(text);
  // Back to zero, so that the next time collection is off the first dropped event is warned about
  // again.
  dropped_ = 0;
}

bool AnalyticsStore::IsValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(name.front())) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

void AnalyticsStore::LoadInstallId() {
  const std::filesystem::path& dir = engine_.DataDir();
  if (dir.empty()) {
    installId_ = MakeInstallId();
    return;
  }
  const std::filesystem::path file = dir / kInstallIdFileName;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    // A read that yields nothing leaves the text empty, which fails the shape check and ends in
    // the warning and a new id.
    std::string text = ReadFile(file, 1024, engine_.Files()).value_or("");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (LooksLikeInstallId(text)) {
      installId_ = text;
      return;
    }
    engine_.Log().Warning("the analytics install id in " + file.string() + " is unreadable; a new one is made");
  }
  // The id is in use at once, so events logged before its write finishes already carry it. A
  // failed write is logged and changes nothing else in this run.
  installId_ = MakeInstallId();
  MakePrivateFolder(dir);
  engine_.Writer().Queue(
      ReplaceFileWork(engine_.Files(), file, installId_ + "\n", "could not write the analytics install id to "),
      [this](const WriteOutcome& outcome) {
        if (!outcome.ok) engine_.Log().Error(outcome.problem);
      });
}

void AnalyticsStore::OpenFile() {
  const std::filesystem::path& dir = engine_.DataDir();
  if (dir.empty()) return;
  path_ = dir / kFileName;
  // Queued ahead of any record, so the open runs before the first append. The path is captured as
  // a copy because path_ belongs to the main thread.
  engine_.Writer().Queue(
      [this, file = path_] {
        WriteOutcome outcome;
        outcome.ok = file_.Open(file, "analytics file", outcome.warning);
        if (!outcome.ok)
          outcome.problem = "could not open the analytics file " + file.string() + ": " +
                            std::generic_category().message(errno) + "; events are kept in memory only";
        return outcome;
      },
      [this](const WriteOutcome& outcome) {
        if (!outcome.warning.empty()) engine_.Log().Warning(outcome.warning);
        if (outcome.ok) return;
        engine_.Log().Error(outcome.problem);
        // From here on Append stops at records_. Records queued before this callback ran are
        // caught by the IsOpen check in their own work.
        path_.clear();
      });
}

void AnalyticsStore::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
  ++checksStarted_;
  // Read before the thread starts, so a later SetDependencyStatus does not change a check already
  // under way.
  const DependencyStatus status = status_;
#ifdef __EMSCRIPTEN__
  // A browser build has no threads to start: the check completes before the call returns.
  try {
    if (continuation) continuation(status);
  } catch (...) {
  }
#else
  // Only threads whose flag is set are joined under this lock. They are past their continuation,
  // so none of them can be waiting for the same mutex to start another check.
  std::lock_guard lock(workersMutex_);
  // Each scene starts a check; threads that are done are joined here so they do not pile up.
  std::erase_if(workers_, [](Worker& w) {
    if (!w.done->load()) return false;
    w.thread.join();
    return true;
  });
  // Shared by the thread and its Worker entry, so the flag stays put while entries move about in
  // the vector.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([continuation = std::move(continuation), status, done] {
    // An exception has nowhere to go on this thread; it must not end the process.
    try {
      if (continuation) continuation(status);
    } catch (...) {
    }
    // The thread's last act, after a throwing continuation too; a join that sees it set waits only
    // for the thread to exit.
    done->store(true);
  });
  workers_.push_back(Worker{std::move(thread), std::move(done)});
#endif
}

// The list is swapped out and joined without the lock, because a continuation may start another
// check and need the mutex. Such a check lands in the new list and waits for the next call. A
// continuation must not call this itself: its thread would be joining itself.
void AnalyticsStore::WaitForDependencyChecks() {
  std::vector<Worker> workers;
  {
    std::lock_guard lock(workersMutex_);
    workers.swap(workers_);
  }
  for (auto& w : workers) w.thread.join();
}

void AnalyticsStore::DefaultInstance() { defaultInstance_ = true; }

// Sets the flag and nothing more, so a check's thread can call it. Held events go out with the
// next Advance or LogEvent.
void AnalyticsStore::SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }

void AnalyticsStore::LogEvent(const std::string& name) { LogEvent(name, {}); }

// Checks every name before anything is recorded, so a call that throws leaves no trace line, held
// event or record. Time and install id are put into the line here, so a held event keeps those of
// the moment it was logged.
void AnalyticsStore::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
  CheckName(name, "event");
  std::set<std::string_view> seen;
  for (const AnalyticsParam& p : params) {
    CheckName(p.name, "parameter");
    if (!seen.insert(p.name).second)
      throw std::invalid_argument("analytics event \"" + name + "\" has the parameter \"" + p.name + "\" twice");
  }

  OrderedJson record;
  record["utc"] = FormatUtc(engine_.Utc().Now());
  record["install_id"] = installId_;
  record["event"] = name;
  // A second copy for the trace: this plain JSON type sorts its keys, while the record keeps the
  // parameters in the caller's order.
  nlohmann::json traced = nlohmann::json::object();
  if (!params.empty()) {
    OrderedJson values = OrderedJson::object();
    for (const AnalyticsParam& p : params) {
      std::visit([&](const auto& v) {
        values[p.name] = v;
        traced[p.name] = v;
      }, p.value);
    }
    record["params"] = std::move(values);
  }
  // The moment the game logs the event, whether or not it is written now.
  Tracer& trace = engine_.Trace();
  if (trace.Active()) {
    nlohmann::json line = {{"analytics", name}};
    if (!params.empty()) line["params"] = std::move(traced);
    trace.Write(std::move(line));
  }

  // Indent -1 keeps the record on one line, and broken UTF-8 is replaced where dump would
  // otherwise throw.
  std::string text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!collectionEnabled_) {
    held_.push_back(HeldEvent{std::move(text), name});
    // The new event is added before the oldest goes: the 1001st leaves 1000 held and dropped_ at
    // 1, with one warning. Later drops only count.
    if (held_.size() > kMaxHeldEvents) {
      held_.pop_front();
      if (dropped_++ == 0)
        engine_.Log().Warning("analytics collection is off: more than " + std::to_string(kMaxHeldEvents) +
                              " events held; the oldest are dropped");
    }
    return;
  }
  // Events held before collection came on go first, so the file keeps the order they were logged.
  if (!held_.empty()) WriteHeld();
  Append(text, name);
}

void AnalyticsStore::Append(const std::string& line, const std::string& event) {
  {
    // The memory copy is kept whether or not a file is in use.
    std::lock_guard lock(recordsMutex_);
    records_.push_back(line);
  }
  if (path_.empty()) return;
  engine_.Writer().Queue(
      [this, line] {
        WriteOutcome outcome;
        // A file that never opened takes nothing; its failure was logged then.
        if (!file_.IsOpen()) return outcome;
        outcome.ok = file_.Append(line);
        if (!outcome.ok)
          outcome.problem = "could not write an analytics record to " + file_.File().string() + ": " +
                            std::generic_category().message(errno);
        return outcome;
      },
      [this, event](const WriteOutcome& outcome) { Written(outcome, event); });
}

// Every outcome goes to failures_, successes included, since it also has to announce that writing
// works again.
void AnalyticsStore::Written(const WriteOutcome& outcome, const std::string& event) {
  failures_.Report(engine_.Log(), outcome, "analytics records are written to " + path_.string() + " again");
  if (!outcome.ok) return;
  Tracer& trace = engine_.Trace();
  if (trace.Active()) trace.Write({{"stored", "analytics"}, {"event", event}});
}

// The collection setting is left as it is. The writer is drained before path_ and file_ change,
// because queued work and its callbacks use both.
void AnalyticsStore::ResetAnalyticsData() {
  held_.clear();
  dropped_ = 0;
  // What is queued reaches the file before it goes, and the writer is done with it.
  engine_.Writer().Drain();
  std::lock_guard lock(recordsMutex_);
  records_.clear();
  path_.clear();
  file_.Close();
  installId_ = MakeInstallId();
  const std::filesystem::path& dir = engine_.DataDir();
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove(dir / kFileName, ec);
  std::filesystem::remove(dir / kInstallIdFileName, ec);
}

std::vector<std::string> AnalyticsStore::Records() const {
  std::lock_guard lock(recordsMutex_);
  return records_;
}

std::unique_ptr<AnalyticsSdk> MakeDefaultAnalyticsSdk(Engine& engine) { return std::make_unique<AnalyticsStore>(engine); }

}  // namespace tb
