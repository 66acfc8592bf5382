#include "app/service_access.h"

#include <string>

#include "ads/mediation_handler.h"
#include "analytics/analytics_handler.h"

namespace tb {

void RequestInterstitial() {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->ShowInterstitial();
}

void RequestAppOpen() {
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->ShowAppOpen();
}

void LogEvent(std::string_view name) {
  if (AnalyticsHandler* analytics = AnalyticsHandler::instance.Get()) analytics->LogEventPlay(std::string(name));
}

}  // namespace tb
