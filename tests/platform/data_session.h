#pragma once
// A short session that writes every kind of file a data folder holds: preferences, both stores'
// records and both install ids.
#include <filesystem>

#include "platform/analytics_sdk.h"
#include "platform/attribution_sdk.h"
#include "platform/engine.h"
#include "test_support.h"

namespace tb::testing {

inline void PlayShortSession(const std::filesystem::path& data) {
  Engine engine(WithData(data));
  engine.Prefs().SetInt("ConsentAd", 1);
  engine.Prefs().Flush();
  Analytics(engine).SetAnalyticsCollectionEnabled(true);
  Analytics(engine).LogEvent("KeyboardModePlay");
  Attribution(engine).LogAdRevenue(AdRevenueRecord{"SimBidder", "SimAdNetwork", 0.01, "USD", {}});
}

}  // namespace tb::testing
