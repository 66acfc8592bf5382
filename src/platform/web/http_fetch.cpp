// The browser's HTTP transport: fetch() on the page's own event loop, so it needs no thread. A page
// may read the status of a cross-origin answer only when that server allows it (CORS); an answer it
// may not read still proves the address was reached, and counts as 200.
#include <emscripten.h>

#include <map>
#include <memory>
#include <utility>

#include "platform/http.h"

namespace tb {

namespace {

// How a fetch ended, as the page reports it.
enum FetchEnd { kAnswered = 0, kTimedOut = 1, kUnreachable = 2, kOffline = 3 };

class FetchTransport;
// Transfers under way, by id: the page's callback finds its transport here, or nothing once the
// transport is gone.
std::map<int, FetchTransport*> gActive;
int gNextId = 1;

class FetchTransport final : public HttpClient::Transport {
 public:
  ~FetchTransport() override {
    for (auto& [id, request] : running_) gActive.erase(id);
  }
  // A page never simulates the internet, so there is no loopback-only request to honour here.
  void Start(std::shared_ptr<HttpRequest> request, HttpOptions options, bool loopbackOnly) override;
  Finished TakeFinished() override { return std::exchange(finished_, {}); }
  void Ended(int id, int end, int status) {
    auto it = running_.find(id);
    if (it == running_.end()) return;
    HttpResult r;
    switch (end) {
      case kAnswered:
        r.responseCode = status == 0 ? 200 : status;
        r.httpError = r.responseCode >= 400;
        break;
      case kTimedOut: r = HttpResult{true, false, 0, "timed out"}; break;
      case kOffline: r = HttpResult{true, false, 0, "offline"}; break;
      default: r = HttpResult{true, false, 0, "the address could not be reached"}; break;
    }
    finished_.emplace_back(std::move(it->second), std::move(r));
    running_.erase(it);
  }

 private:
  std::map<int, std::shared_ptr<HttpRequest>> running_;
  Finished finished_;
};

}  // namespace
}  // namespace tb

extern "C" EMSCRIPTEN_KEEPALIVE void tb_http_fetch_ended(int id, int end, int status) {
  auto it = tb::gActive.find(id);
  if (it == tb::gActive.end()) return;
  tb::FetchTransport* transport = it->second;
  tb::gActive.erase(it);
  transport->Ended(id, end, status);
}

// Only http and https are fetched; the whole transfer is cut at `ms` milliseconds.
EM_JS(void, tb_http_fetch_start, (int id, const char* urlPtr, int ms), {
  const url = UTF8ToString(urlPtr);
  const done = (end, status) => _tb_http_fetch_ended(id, end, status);
  const scheme = url.slice(0, url.indexOf(':')).toLowerCase();
  if (scheme !== 'http' && scheme !== 'https') { setTimeout(() => done(2, 0)); return; }
  if (typeof navigator !== 'undefined' && navigator.onLine === false) { setTimeout(() => done(3, 0)); return; }
  const abort = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => { timedOut = true; abort.abort(); }, ms);
  fetch(url, {mode: 'no-cors', cache: 'no-store', credentials: 'omit', redirect: 'follow', signal: abort.signal})
    .then(response => { clearTimeout(timer); done(0, response.status); })
    .catch(() => { clearTimeout(timer); done(timedOut ? 1 : 2, 0); });
});

namespace tb {
namespace {

void FetchTransport::Start(std::shared_ptr<HttpRequest> request, HttpOptions options, bool) {
  const int id = gNextId++;
  const long ms = HttpTimeoutMillis(options.totalTimeoutSeconds, kHttpMaxSeconds);
  const std::string url = request->Url();
  running_.emplace(id, std::move(request));
  gActive.emplace(id, this);
  tb_http_fetch_start(id, url.c_str(), static_cast<int>(ms));
}

[[maybe_unused]] const bool kRegistered =
    RegisterHttpTransport([]() -> std::unique_ptr<HttpClient::Transport> { return std::make_unique<FetchTransport>(); });

}  // namespace

}  // namespace tb
