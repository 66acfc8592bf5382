#include "platform/trace.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/engine.h"

namespace tb {

namespace {
constexpr size_t kPendingBytes = 64 * 1024;

// Writes all of it, as far as the file takes it; `sent` follows what went.
void WriteAll(int file, const char* data, size_t size, std::atomic<size_t>* sent = nullptr) {
  while (size > 0) {
    const ssize_t n = ::write(file, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
    if (sent) sent->fetch_add(static_cast<size_t>(n), std::memory_order_relaxed);
  }
}

#ifndef __EMSCRIPTEN__
// The traces with a file: a process that crashes or is told to stop writes out their waiting
// lines first. Only plain reads and write(2) happen in the signal handler.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<Tracer*> gOpenTraces[4];
struct sigaction gPrevious[65];
std::atomic<bool> gFatalHandled{false}, gStopHandled{false};

void OnSignal(int sig, siginfo_t* info, void*) {
  for (auto& t : gOpenTraces)
    if (Tracer* tracer = t.load(std::memory_order_relaxed)) tracer->Spill();
  // The handler that was there before (a sanitizer's report, the default ending) takes it from
  // here: a fault comes back as the instruction runs again, a signal that was sent is sent again.
  sigaction(sig, &gPrevious[sig], nullptr);
  if (!info || info->si_code <= 0 || sig == SIGABRT) raise(sig);
}

template <size_t N>
void HandleSignals(const int (&signals)[N], bool onlyUnhandled) {
  for (int sig : signals) {
    struct sigaction previous {};
    if (sigaction(sig, nullptr, &previous) != 0) continue;
    // A stop signal someone else answers (SDL turns it into quitting) is theirs: the trace is then
    // closed as the game ends.
    if (onlyUnhandled && ((previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_DFL)) continue;
    gPrevious[sig] = previous;
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}
#endif

void Register(Tracer* tracer, bool add) {
#ifndef __EMSCRIPTEN__
  for (auto& t : gOpenTraces) {
    Tracer* expected = add ? nullptr : tracer;
    if (t.compare_exchange_strong(expected, add ? tracer : nullptr)) return;
  }
#else
  (void)tracer, (void)add;
#endif
}
}  // namespace

double Tracer::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Tracer::~Tracer() { Close(); }

bool Tracer::Open(const std::filesystem::path& file) {
  Close();
  const bool wasActive = Active();
  file_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file_ < 0) return false;
  if (!pending_) pending_ = std::make_unique<char[]>(kPendingBytes);
  handedOverAt_ = clock_();
  Register(this, true);
#ifndef __EMSCRIPTEN__
  if (!gFatalHandled.exchange(true)) HandleSignals(kFatalSignals, false);
#endif
  if (!wasActive) WriteEarlierLog();
  return true;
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
  if (file_ < 0) return;
  Register(this, false);
  HandOver();
  ::close(file_);
  file_ = -1;
}

void Tracer::Append(const std::string& line) {
  // A line that does not fit sends what waits first; one larger than the buffer goes as it is.
  if (used_.load(std::memory_order_relaxed) + line.size() + 1 > kPendingBytes) HandOver();
  if (line.size() + 1 > kPendingBytes) {
    WriteAll(file_, line.data(), line.size());
    WriteAll(file_, "\n", 1);
    return;
  }
  size_t used = used_.load(std::memory_order_relaxed);
  std::memcpy(pending_.get() + used, line.data(), line.size());
  used += line.size();
  pending_[used++] = '\n';
  // Only a whole line counts as waiting.
  used_.store(used, std::memory_order_release);
}

void Tracer::EndFrame(bool paced) {
  if (used_.load(std::memory_order_relaxed) == 0) return;
#ifndef __EMSCRIPTEN__
  // By the first frame the backend has set up its own answer to a stop signal, if it has one.
  if (!stopSignalsHandled_) {
    stopSignalsHandled_ = true;
    if (!gStopHandled.exchange(true)) HandleSignals(kStopSignals, true);
  }
#endif
  if (paced) return HandOver();
  if (++framesSinceLook_ < kFramesBetweenLooks) return;
  framesSinceLook_ = 0;
  if (clock_() - handedOverAt_ >= kHandOverSeconds) HandOver();
}

void Tracer::Flush() { HandOver(); }

void Tracer::HandOver() {
  handedOverAt_ = clock_();
  const size_t used = used_.load(std::memory_order_relaxed);
  if (used == 0 || file_ < 0) return;
  WriteAll(file_, pending_.get(), used, &sent_);
  sent_.store(0, std::memory_order_relaxed);
  used_.store(0, std::memory_order_relaxed);
}

void Tracer::Spill() {
  const size_t used = used_.load(std::memory_order_acquire), sent = sent_.load(std::memory_order_relaxed);
  if (file_ >= 0 && sent < used) WriteAll(file_, pending_.get() + sent, used - sent);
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
  if (file_ >= 0) Append(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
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
