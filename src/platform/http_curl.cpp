// The native HTTP transport: libcurl's multi interface on one worker thread, which owns every
// easy handle and talks to the main thread only through the two job lists.
#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <curl/curl.h>

#include "platform/http.h"

namespace tb {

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

class CurlTransport final : public HttpClient::Transport {
 public:
  CurlTransport() {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
  }

  ~CurlTransport() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    if (worker_.joinable()) {
      curl_multi_wakeup(multi_);
      worker_.join();
    }
    curl_multi_cleanup(multi_);
  }

  void Start(std::shared_ptr<HttpRequest> request, HttpOptions options, bool loopbackOnly) override {
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->options = options;
    job->loopbackOnly = loopbackOnly;
    {
      std::lock_guard lock(mutex_);
      submitted_.push_back(std::move(job));
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    curl_multi_wakeup(multi_);
  }

  Finished TakeFinished() override {
    std::vector<std::unique_ptr<Job>> done;
    {
      std::lock_guard lock(mutex_);
      done.swap(completed_);
    }
    Finished out;
    for (auto& job : done) out.emplace_back(std::move(job->request), std::move(job->result));
    return out;
  }

 private:
  struct Job {
    std::shared_ptr<HttpRequest> request;
    HttpOptions options;
    bool loopbackOnly = false;
    size_t bodyBytes = 0;
    std::pair<size_t*, bool*> bodySink{nullptr, nullptr};
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResult result;
  };

  void Run();

  CURLM* multi_ = nullptr;
  // Shared with the worker thread.
  std::mutex mutex_;
  std::vector<std::unique_ptr<Job>> submitted_;
  std::vector<std::unique_ptr<Job>> completed_;
  bool stop_ = false;
  std::thread worker_;
};

void CurlTransport::Run() {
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
      const long total = HttpTimeoutMillis(job->options.totalTimeoutSeconds, kHttpMaxSeconds);
      const long connect = std::min(total, HttpTimeoutMillis(job->options.connectTimeoutSeconds, 5.0));
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connect);
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, total);
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, DiscardBody);
      job->bodySink = {&job->bodyBytes, &job->result.bodyCut};
      curl_easy_setopt(e, CURLOPT_WRITEDATA, &job->bodySink);
      if (job->loopbackOnly) curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, OpenLoopbackSocket);
      curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errorBuffer);
      curl_easy_setopt(e, CURLOPT_PRIVATE, job);
      curl_multi_add_handle(multi_, e);
      active.push_back(job);
    }
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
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
      curl_multi_remove_handle(multi_, job->easy);
      curl_easy_cleanup(job->easy);
      job->easy = nullptr;
      std::erase(active, job);
      std::lock_guard lock(mutex_);
      completed_.emplace_back(job);
    }
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  // Shutting down: transfers still running are abandoned; nobody waits for them any more.
  for (Job* job : active) {
    curl_multi_remove_handle(multi_, job->easy);
    curl_easy_cleanup(job->easy);
    delete job;
  }
}

[[maybe_unused]] const bool kRegistered =
    RegisterHttpTransport([]() -> std::unique_ptr<HttpClient::Transport> { return std::make_unique<CurlTransport>(); });

}  // namespace

}  // namespace tb
