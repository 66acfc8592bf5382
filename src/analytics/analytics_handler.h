#pragma once
// The analytics handler: registers itself in `instance` when it is created, lives and dies with
// its scene, starts the analytics SDK 4 seconds after its first frame, runs one internet check,
// and offers LogEventPlay to every other component.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics_sdk.h"
#include "platform/component.h"
#include "platform/process_state.h"
#include "platform/registry.h"

namespace tb {

// Logs the event `name` through the analytics handler when it is alive; nothing otherwise. An
// exception of the SDK reaches the caller.
void LogPlayEvent(std::string_view name);

class AnalyticsHandler : public Component {
 public:
  static inline ClassRef<AnalyticsHandler> instance;

  // The internet check's address: any public address that answers a plain GET with 200.
  std::string checkUrl = "https://www.example.com/";
  // Seconds; each is capped at 10 so that a check never hangs longer.
  float checkConnectTimeout = 5.0f;
  float checkTimeout = 10.0f;

  // Logs the event named `s` without parameters; an exception of the SDK reaches the caller.
  void LogEventPlay(std::string s);
  // The same with parameters (never anything personal).
  void LogEventWith(const std::string& name, const std::vector<AnalyticsParam>& params);
  void AnalyticsInit();
  // Starts one internet check and returns the result of an earlier one.
  bool CheckInternet();
  // Ends by handing the check's answer to `action`.
  Routine CheckInternetConnection(std::function<void(bool)> action);

  void Awake() override;
  void Start() override;

  static void Describe(TypeBuilder<AnalyticsHandler>& t) {
    t.Field("checkUrl", &AnalyticsHandler::checkUrl)
        .Field("checkConnectTimeout", &AnalyticsHandler::checkConnectTimeout)
        .Field("checkTimeout", &AnalyticsHandler::checkTimeout)
        .Field("NetworkService", &AnalyticsHandler::NetworkService)
        .Op("LogEventPlay", &AnalyticsHandler::LogEventPlay)
        .Op("AnalyticsInit", &AnalyticsHandler::AnalyticsInit)
        .Op("CheckInternet", &AnalyticsHandler::CheckInternet);
  }

 private:
  // Result of the last completed internet check.
  bool NetworkService = false;
};

}  // namespace tb
