#pragma once
// HTTP GET. Transfers run off the frame loop (natively libcurl on one worker thread, in a browser
// its fetch); results are handed to the main thread at a frame boundary (step 4), so a routine
// awaits a request without ever blocking the frame loop. While the engine reports the internet as
// unreachable, requests fail at once as network errors. Every completed request is traced as kind `http`.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/routine.h"

namespace tb {

// No request, however configured, waits longer than this for its connection or its whole transfer.
inline constexpr double kHttpMaxSeconds = 10.0;
// The body is never kept; a transfer ends once this much of it has arrived, as a complete answer.
inline constexpr size_t kHttpMaxBodyBytes = 16 * 1024;

struct HttpOptions {
  double connectTimeoutSeconds = 5.0;
  double totalTimeoutSeconds = kHttpMaxSeconds;
};

struct HttpResult {
  // The transfer did not complete: offline, refused, unresolved, timed out, broken connection.
  bool networkError = false;
  // The server answered with a status of 400 or more.
  bool httpError = false;
  // The status of the final response; 0 when none arrived.
  long responseCode = 0;
  // Why a network error happened (curl's message), for the trace.
  std::string error;
  // The transfer was ended at kHttpMaxBodyBytes of body.
  bool bodyCut = false;
};

// One GET request. Read it on the main thread only; it finishes at a frame boundary, or inside
// the call that made it when the request failed at once.
class HttpRequest {
 public:
  explicit HttpRequest(std::string url) : url_(std::move(url)) {}
  bool Finished() const { return finished_; }
  const HttpResult& Result() const { return result_; }
  const std::string& Url() const { return url_; }

 private:
  friend class HttpClient;
  std::string url_;
  HttpResult result_;
  bool finished_ = false;
};

// Whether a URL names this machine (localhost, 127.0.0.0/8 or [::1]).
bool IsLoopbackUrl(const std::string& url);

// The engine's HTTP client: a process service, made on first use by Http(engine).
class HttpClient : public FrameSystem {
 public:
  explicit HttpClient(Engine& engine);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET; the response body is discarded. Timeouts are clamped to (0, kHttpMaxSeconds].
  // At most 5 redirects are followed; when the internet is simulated, no connection (a redirect's
  // or a proxy's included) is made to any address but this machine's.
  std::shared_ptr<HttpRequest> Get(std::string url, HttpOptions options = {});
  // Step 4 of the frame: finishes the requests whose transfers ended.
  void Advance(double dt, double wallDt) override;
  // Requests started and not yet finished on the main thread.
  size_t Pending() const { return pending_; }

  // The platform's way of moving bytes (http_curl.cpp natively, web/http_fetch.cpp in a browser).
  class Transport {
   public:
    using Finished = std::vector<std::pair<std::shared_ptr<HttpRequest>, HttpResult>>;
    virtual ~Transport() = default;
    // `loopbackOnly`: no connection (a redirect's or a proxy's included) to any address but this machine's.
    virtual void Start(std::shared_ptr<HttpRequest> request, HttpOptions options, bool loopbackOnly) = 0;
    // The transfers that ended since the last call; called on the main thread.
    virtual Finished TakeFinished() = 0;
  };

 private:
  void Finish(HttpRequest& request, HttpResult result);

  Engine& engine_;
  size_t pending_ = 0;
  std::vector<std::shared_ptr<HttpRequest>> simulated_;
  // Made with the first real request, so engines that never go online start no transfer machinery.
  std::unique_ptr<Transport> transport_;
};

// The platform's transport registers itself as it is linked or its module loads (libcurl's is a
// module natively, loaded with the first real request).
using HttpTransportMaker = std::unique_ptr<HttpClient::Transport> (*)();
bool RegisterHttpTransport(HttpTransportMaker make);
// A timeout in whole milliseconds: `fallback` when not positive, never above kHttpMaxSeconds.
long HttpTimeoutMillis(double seconds, double fallback);

HttpClient& Http(Engine& engine);
inline std::shared_ptr<HttpRequest> HttpGet(Engine& engine, std::string url, HttpOptions options = {}) {
  return Http(engine).Get(std::move(url), options);
}

// `co_await AwaitHttp(request)` in a routine: always suspends (the result is never delivered
// inside the call that started the routine) and resumes in step 3 of a frame once the request
// has finished, with its result.
struct HttpAwaiter {
  std::shared_ptr<HttpRequest> request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  HttpResult await_resume() const { return request->Result(); }
};
inline HttpAwaiter AwaitHttp(std::shared_ptr<HttpRequest> request) { return HttpAwaiter{std::move(request)}; }

}  // namespace tb
