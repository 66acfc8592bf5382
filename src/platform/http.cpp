/*
 * Sends each GET down one of three routes: an immediate failure, a simulated answer, or a real
 * transfer through the transport. Get hands back a shared request that the caller can poll or
 * await. Advance later finishes the simulated requests and those the transport reports as ended.
 * All routes end in Finish, which stores the result, lowers the pending count and writes the trace
 * line.
 */
#include "platform/http.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/module.h"

namespace tb {

namespace {

const char* ResultName(const HttpResult& r) {
  if (r.networkError) return "network-error";
  if (r.httpError) return "http-error";
  return "ok";
}

// The function-local static is initialized on first use, so a transport can register from another
// file's static initializer whatever the initialization order.
HttpTransportMaker& RegisteredTransport() {
  static HttpTransportMaker make = nullptr;
  return make;
}

// What a process without a transport answers: every real request ends as a network error.
class NoTransport final : public HttpClient::Transport {
 public:
  explicit NoTransport(std::string why) : why_(std::move(why)) {}
  // The failure is queued, not delivered here, so the request finishes in a later Advance just as
  // a real transfer would.
  void Start(std::shared_ptr<HttpRequest> request, HttpOptions, bool) override {
    finished_.emplace_back(std::move(request), HttpResult{true, false, 0, why_});
  }
  Finished TakeFinished() override { return std::exchange(finished_, {}); }

 private:
  std::string why_;
  Finished finished_;
};

std::unique_ptr<HttpClient::Transport> MakeHttpTransport() {
  std::string why = "this build has no HTTP transport";
#ifdef TINYBAND_HTTP_MODULE
  // Loading the module should make it register its transport, so the registration is read again
  // below. If there is still none, the reason travels with the fallback.
  if (!RegisteredTransport() && !LoadModule(TINYBAND_HTTP_MODULE, &why)) why = "no HTTP transport: " + why;
#endif
  if (HttpTransportMaker make = RegisteredTransport()) return make();
  return std::make_unique<NoTransport>(std::move(why));
}

}  // namespace

bool RegisterHttpTransport(HttpTransportMaker make) {
  RegisteredTransport() = make;
  return true;
}

long HttpTimeoutMillis(double seconds, double fallback) {
  if (!std::isfinite(seconds) || seconds <= 0.0) seconds = fallback;
  seconds = std::min(seconds, kHttpMaxSeconds);
  return std::max(1L, std::lround(seconds * 1000.0));
}

HttpClient& Http(Engine& engine) {
  return engine.Service<HttpClient>([&engine] { return std::make_unique<HttpClient>(engine); });
}

void HttpAwaiter::await_suspend(Routine::Handle h) const {
  std::shared_ptr<HttpRequest> r = request;
  // The poll holds its own shared pointer, so the request stays alive for as long as the poll
  // does.
  Engine::Current().Routines().SchedulePoll(h.promise().slot, [r] { return r->Finished(); });
}

HttpClient::HttpClient(Engine& engine) : engine_(engine) { engine_.AddSystem(this); }

HttpClient::~HttpClient() {
  engine_.RemoveSystem(this);
  // Transfers still running are abandoned; nobody waits for them any more.
  transport_.reset();
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, HttpOptions options) {
  auto request = std::make_shared<HttpRequest>(std::move(url));
  // Counted before any early exit, because Finish always subtracts one and the unsigned count
  // would otherwise wrap.
  ++pending_;
  if (!engine_.Net().Reachable()) {
    Finish(*request, HttpResult{true, false, 0, "offline"});
    return request;
  }
  // Tests and headless runs stay on this machine: the internet is simulated by the reachability
  // switch, and only loopback addresses are really asked.
  if (engine_.Options().simulateInternet && !IsLoopbackUrl(request->Url())) {
    const std::string& u = request->Url();
    if (!u.starts_with("http://") && !u.starts_with("https://")) {
      Finish(*request, HttpResult{true, false, 0, "only http and https addresses are fetched"});
      return request;
    }
    simulated_.push_back(request);
    return request;
  }
  if (!transport_) transport_ = MakeHttpTransport();
  transport_->Start(request, options, engine_.Options().simulateInternet);
  return request;
}

bool IsLoopbackUrl(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  std::string host = url.substr(scheme + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (const size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
  if (host.starts_with("[")) return host.starts_with("[::1]");
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  // 127.0.0.0/8, written as four numbers (a name such as 127.0.0.1.example.com is not local).
  int dots = 0;
  for (char ch : host) {
    if (ch == '.') ++dots;
    else if (ch < '0' || ch > '9') return false;
  }
  return dots == 3 && host.starts_with("127.");
}

void HttpClient::Advance(double, double) {
  // A simulated request is answered at the frame boundary after it was made, as a fast network.
  std::vector<std::shared_ptr<HttpRequest>> simulated;
  simulated.swap(simulated_);
  // Reachability is read again here, so a request made online still fails if the switch went off
  // before this frame boundary.
  for (auto& request : simulated)
    Finish(*request, engine_.Net().Reachable() ? HttpResult{false, false, 200, ""} : HttpResult{true, false, 0, "offline"});
  if (!transport_) return;
  for (auto& [request, result] : transport_->TakeFinished()) Finish(*request, std::move(result));
}

void HttpClient::Finish(HttpRequest& request, HttpResult result) {
  request.result_ = std::move(result);
  request.finished_ = true;
  --pending_;
  Tracer& trace = engine_.Trace();
  if (!trace.Active()) return;
  const HttpResult& r = request.result_;
  nlohmann::json line = {{"http", request.url_}, {"code", r.responseCode}, {"result", ResultName(r)}};
  if (r.networkError) line["error"] = r.error;
  if (r.bodyCut) line["bodyCut"] = true;
  trace.Write(std::move(line));
}

}  // namespace tb
