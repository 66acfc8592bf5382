#pragma once
// The analytics handler: registers itself in `instance` when it is created, lives and dies with
// its scene, and offers LogEventPlay to every other component.
#include <string>

#include "platform/component.h"
#include "platform/process_state.h"
#include "platform/registry.h"

namespace tb {

class AnalyticsHandler : public Component {
 public:
  static inline ClassRef<AnalyticsHandler> instance;

  // Logs the event named `s` without parameters; an exception of the SDK reaches the caller.
  void LogEventPlay(std::string s);

  void Awake() override;

  static void Describe(TypeBuilder<AnalyticsHandler>& t) { t.Op("LogEventPlay", &AnalyticsHandler::LogEventPlay); }
};

}  // namespace tb
