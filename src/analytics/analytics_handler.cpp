#include "analytics/analytics_handler.h"

#include <memory>

#include "analytics/worker_log_relay.h"
#include "platform/analytics_sdk.h"
#include "platform/engine.h"
#include "platform/http.h"

namespace tb {

TB_REGISTER_COMPONENT(AnalyticsHandler);

void AnalyticsHandler::Awake() { instance.Set(this); }

// A delayed call belongs to this object: leaving the scene within 4 s drops it.
void AnalyticsHandler::Start() { Invoke("AnalyticsInit", 4.0); }

void AnalyticsHandler::AnalyticsInit() {
  Engine& engine = GetEngine();
  if (engine.Net().Reachable()) {
    AnalyticsSdk& sdk = Analytics(engine);
    std::shared_ptr<LogMailbox> mailbox = WorkerLogRelay::For(engine);
    // Runs wherever the SDK completes, perhaps a worker thread: it touches only the SDK and the
    // mailbox, never this handler, which may be gone by then.
    sdk.CheckAndFixDependenciesAsync([&sdk, mailbox](DependencyStatus status) {
      if (status == DependencyStatus::Available) {
        sdk.DefaultInstance();
        sdk.SetAnalyticsCollectionEnabled(true);
      } else {
        mailbox->Post(LogLevel::Error,
                      std::string("Could not resolve all analytics dependencies: ") + DependencyStatusName(status));
      }
    });
  }
  CheckInternet();
}

bool AnalyticsHandler::CheckInternet() {
  // The routine belongs to this component, so the callback never outlives it.
  StartRoutine(CheckInternetConnection([this](bool ok) { NetworkService = ok; }));
  return NetworkService;
}

Routine AnalyticsHandler::CheckInternetConnection(std::function<void(bool)> action) {
  HttpOptions options;
  options.connectTimeoutSeconds = checkConnectTimeout;
  options.totalTimeoutSeconds = checkTimeout;
  const HttpResult result = co_await AwaitHttp(HttpGet(GetEngine(), checkUrl, options));
  if (result.networkError || result.httpError) {
    action(false);
  } else {
    action(result.responseCode == 200);
  }
}

void LogPlayEvent(std::string_view name) {
  if (AnalyticsHandler* analytics = AnalyticsHandler::instance.Get()) analytics->LogEventPlay(std::string(name));
}

void AnalyticsHandler::LogEventPlay(std::string s) {
  Analytics(GetEngine()).LogEvent(s);
  LogInfo("FA_" + s);
}

void AnalyticsHandler::LogEventWith(const std::string& name, const std::vector<AnalyticsParam>& params) {
  Analytics(GetEngine()).LogEvent(name, params);
  LogInfo("FA_" + name);
}

}  // namespace tb
