#include "platform/http.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <curl/curl.h>

namespace tb {

struct HttpClient::Job {
  std::shared_ptr<HttpRequest> request;
  HttpOptions options;
  bool loopbackOnly = false;
  size_t bodyBytes = 0;
  std::pair<size_t*, bool*> bodySink{nullptr, nullptr};
  CURL* easy = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  HttpResult result;
};

namespace {

std::once_flag gCurlInit;

// Counts and drops the body; returning short ends the transfer once the cap is passed.
size_t DiscardBody(char*, size_t size, size_t count, void* data) {
  auto* result = static_cast<std::pair<size_t*, bool*>*>(data);
  *result->first += size * count;
  if (*result->first <= kHttpMaxBodyBytes) return size * count;
  *result->second = true;
  return 0;
}

bool IsLoopbackAddress(const sockaddr* address) {
  if (address->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
  if (address->sa_family == AF_INET6) return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  return false;
}

// Every connection curl opens for a simulated-internet request: only to this machine.
curl_socket_t OpenLoopbackSocket(void*, curlsocktype, curl_sockaddr* address) {
  if (!IsLoopbackAddress(&address->addr)) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

long ClampedMillis(double seconds, double fallback) {
  if (!std::isfinite(seconds) || seconds <= 0.0) seconds = fallback;
  seconds = std::min(seconds, kHttpMaxSeconds);
  return std::max(1L, std::lround(seconds * 1000.0));
}

const char* ResultName(const HttpResult& r) {
  if (r.networkError) return "network-error";
  if (r.httpError) return "http-error";
  return "ok";
}

}  // namespace

HttpClient& Http(Engine& engine) {
  return engine.Service<HttpClient>([&engine] { return std::make_unique<HttpClient>(engine); });
}

void HttpAwaiter::await_suspend(Routine::Handle h) const {
  std::shared_ptr<HttpRequest> r = request;
  Engine::Current().Routines().SchedulePoll(h.promise().slot, [r] { return r->Finished(); });
}

HttpClient::HttpClient(Engine& engine) : engine_(engine) {
  std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  engine_.AddSystem(this);
}

HttpClient::~HttpClient() {
  engine_.RemoveSystem(this);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  if (worker_.joinable()) {
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
  }
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, HttpOptions options) {
  auto request = std::make_shared<HttpRequest>(std::move(url));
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
  auto job = std::make_unique<Job>();
  job->request = request;
  job->options = options;
  job->loopbackOnly = engine_.Options().simulateInternet;
  {
    std::lock_guard lock(mutex_);
    submitted_.push_back(std::move(job));
  }
  // The worker starts with the first request, so engines that never go online make no thread.
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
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
  for (auto& request : simulated)
    Finish(*request, engine_.Net().Reachable() ? HttpResult{false, false, 200, ""} : HttpResult{true, false, 0, "offline"});
  std::vector<std::unique_ptr<Job>> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(completed_);
  }
  for (auto& job : done) Finish(*job->request, std::move(job->result));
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

// The worker: owns every easy handle; talks to the main thread only through the two job lists.
void HttpClient::Run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::vector<Job*> active;
  for (;;) {
    std::vector<std::unique_ptr<Job>> incoming;
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      incoming.swap(submitted_);
    }
    for (auto& owned : incoming) {
      Job* job = owned.release();
      job->easy = curl_easy_init();
      CURL* e = job->easy;
      curl_easy_setopt(e, CURLOPT_URL, job->request->Url().c_str());
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      // Signals would be delivered to whatever thread; timeouts must not rely on them.
      curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
      // A web address from a scene must not read local files or speak other protocols.
      curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
      const long total = ClampedMillis(job->options.totalTimeoutSeconds, kHttpMaxSeconds);
      const long connect = std::min(total, ClampedMillis(job->options.connectTimeoutSeconds, 5.0));
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connect);
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, total);
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, DiscardBody);
      job->bodySink = {&job->bodyBytes, &job->result.bodyCut};
      curl_easy_setopt(e, CURLOPT_WRITEDATA, &job->bodySink);
      if (job->loopbackOnly) curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, OpenLoopbackSocket);
      curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errorBuffer);
      curl_easy_setopt(e, CURLOPT_PRIVATE, job);
      curl_multi_add_handle(multi, e);
      active.push_back(job);
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* job = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &job);
      HttpResult& r = job->result;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &r.responseCode);
      // A body cut at the cap is a complete answer: its status line and headers have arrived.
      if (msg->data.result != CURLE_OK && !(msg->data.result == CURLE_WRITE_ERROR && r.bodyCut)) {
        r.networkError = true;
        r.error = job->errorBuffer[0] ? job->errorBuffer : curl_easy_strerror(msg->data.result);
      } else {
        r.httpError = r.responseCode >= 400;
      }
      curl_multi_remove_handle(multi, job->easy);
      curl_easy_cleanup(job->easy);
      job->easy = nullptr;
      std::erase(active, job);
      std::lock_guard lock(mutex_);
      completed_.emplace_back(job);
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Shutting down: transfers still running are abandoned; nobody waits for them any more.
  for (Job* job : active) {
    curl_multi_remove_handle(multi, job->easy);
    curl_easy_cleanup(job->easy);
    delete job;
  }
}

}  // namespace tb
