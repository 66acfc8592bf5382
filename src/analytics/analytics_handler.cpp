#include "analytics/analytics_handler.h"

#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(AnalyticsHandler);

void AnalyticsHandler::Awake() { instance.Set(this); }

void AnalyticsHandler::LogEventPlay(std::string s) {
  Tracer& trace = GetEngine().Trace();
  if (trace.Active()) trace.Write({{"analytics", s}});
  LogInfo("FA_" + s);
}

}  // namespace tb
