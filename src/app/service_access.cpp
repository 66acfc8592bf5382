/*
 * Reads the handler reference anew on each ad call or parameterised event, so no pointer is kept
 * here between calls.
 */
#include "app/service_access.h"

#include <string>

#include "ads/mediation_handler.h"
#include "analytics/analytics_handler.h"

namespace tb {

bool AdServiceAlive() { return MediationHandler::Instance.Get() != nullptr; }

void RequestInterstitial() {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->ShowInterstitial();
}

void RequestAppOpen() {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->ShowAppOpen();
}

// Unlike the overload below, this one leaves reaching the handler to LogPlayEvent.
void LogEvent(std::string_view name) { LogPlayEvent(name); }

void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) {
  if (AnalyticsHandler* analytics = AnalyticsHandler::instance.Get()) analytics->LogEventWith(std::string(name), params);
}

}  // namespace tb
