#pragma once
// The shorthand steps every component uses to reach the long-lived services: each applies
// the liveness test to the class-wide reference and skips the call silently when it is empty.
#include <string_view>
#include <vector>

#include "platform/analytics_sdk.h"

namespace tb {

// Calls ShowInterstitial of the ad service when it is alive; returns at once either way.
void RequestInterstitial();
// Calls ShowAppOpen of the ad service when it is alive; returns at once either way.
void RequestAppOpen();
// Whether the ad service is alive (its class-wide reference is set).
bool AdServiceAlive();
// Logs the analytics event `name` through the analytics handler when it is alive. An exception
// raised by the analytics SDK reaches the caller.
void LogEvent(std::string_view name);
// The same with parameters.
void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params);

}  // namespace tb
