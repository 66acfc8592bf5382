#pragma once
// Shared pieces of the advertising tests: recording analytics and attribution doubles, a fresh
// data folder per test, and an engine whose first scene carries the ad service over a scripted SDK.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/mediation_handler.h"
#include "ads/scripted_ad_sdk.h"
#include "platform/analytics_sdk.h"
#include "platform/attribution_sdk.h"
#include "test_support.h"

namespace tb::testing {

// The ad unit ids a mediation handler starts with.
constexpr const char* kInter = "e2b9f4170c6d3a58";
constexpr const char* kRewarded = "1f83d6a2b7e05c9d";
constexpr const char* kAppOpen = "9c0a5e7d3b41f826";
constexpr const char* kBanner = "5d1e8c3a9f0b7e24";
constexpr const char* kMrec = "a47c02e9d5b18f63";

// A call the scripted SDK records for one ad unit.
inline std::string Call(const std::string& op, const std::string& unit) { return op + " " + unit; }

struct LoggedEvent {
  std::string name;
  std::vector<AnalyticsParam> params;
};

class RecordingAnalytics : public AnalyticsSdk {
 public:
  std::vector<LoggedEvent> events;
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override {
    continuation(DependencyStatus::Available);
  }
  void DefaultInstance() override {}
  void SetAnalyticsCollectionEnabled(bool) override {}
  void LogEvent(const std::string& name) override { events.push_back({name, {}}); }
  void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override {
    events.push_back({name, params});
  }
  void ResetAnalyticsData() override { events.clear(); }
};

class RecordingAttribution : public AttributionSdk {
 public:
  std::vector<AdRevenueRecord> records;
  void LogAdRevenue(const AdRevenueRecord& record) override { records.push_back(record); }
  void ForgetMe() override { records.clear(); }
};

inline std::string AdsScene(const std::string& handlerFields = "", const std::string& moreObjects = "") {
  std::string handler = R"({"type": "MediationHandler")" + (handlerFields.empty() ? "" : ", " + handlerFields) + "}";
  return R"({"objects": [{"name": "Ads", "components": [)" + handler + "]}" +
         (moreObjects.empty() ? "" : ", " + moreObjects) + "]}";
}

// An engine over a scripted ad SDK and recording analytics and attribution SDKs.
struct AdHarness {
  explicit AdHarness(EngineOptions options = {}) : t(std::move(options)) {
    auto s = std::make_unique<ScriptedAdSdk>();
    sdk = s.get();
    InstallAdSdk(t.engine, std::move(s));
    auto a = std::make_unique<RecordingAnalytics>();
    analytics = a.get();
    InstallAnalyticsSdk(t.engine, std::move(a));
    auto r = std::make_unique<RecordingAttribution>();
    attribution = r.get();
    InstallAttributionSdk(t.engine, std::move(r));
  }

  // Loads the first scene and runs the frame in which the service starts.
  MediationHandler& Boot(const std::string& handlerFields = "", const std::string& moreObjects = "") {
    t.Load("First", AdsScene(handlerFields, moreObjects));
    t.engine.RunFrames(1);
    MediationHandler* m = MediationHandler::Instance.Get();
    if (!m) throw std::runtime_error("the ad service did not register itself");
    return *m;
  }
  // Boots, then lets the SDK report that it is initialised.
  MediationHandler& BootInitialized(const std::string& handlerFields = "", const std::string& moreObjects = "") {
    MediationHandler& m = Boot(handlerFields, moreObjects);
    sdk->events.initialized.Raise(SdkConfiguration{});
    return m;
  }

  static AdInfo Info(const std::string& unit, const std::string& format, double revenue = 0.0,
                     const std::string& network = "SimBidder") {
    AdInfo info;
    info.adUnitIdentifier = unit;
    info.adFormat = format;
    info.networkName = network;
    info.revenue = revenue;
    return info;
  }

  TestEngine t;
  ScriptedAdSdk* sdk = nullptr;
  RecordingAnalytics* analytics = nullptr;
  RecordingAttribution* attribution = nullptr;
};

}  // namespace tb::testing
