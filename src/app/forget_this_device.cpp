/*
 * Runs ForgetDevice, then withdraws ad consent and stops analytics collection whatever its result,
 * which is still what the caller gets back. Absent services are skipped.
 */
#include "app/forget_this_device.h"

#include "ads/mediation_handler.h"
#include "platform/analytics_sdk.h"
#include "platform/engine.h"
#include "platform/forget_device.h"

namespace tb {

bool ForgetThisDevice() {
  Engine& engine = CurrentEngine();
  const bool forgotten = ForgetDevice(engine);
  if (MediationHandler* ads = MediationHandler::Instance.Get()) ads->UpdateUserConsent(false);
  if (AnalyticsSdk* analytics = FindAnalyticsSdk(engine)) analytics->SetAnalyticsCollectionEnabled(false);
  return forgotten;
}

}  // namespace tb
