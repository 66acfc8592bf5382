// The local analytics store: the stand-in behind the analytics SDK interface.
#include <stdexcept>

#include "platform/analytics_sdk.h"
#include "platform/engine.h"

namespace tb {

namespace {
class PlaceholderAnalytics : public AnalyticsSdk {
 public:
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override {
    continuation(DependencyStatus::Available);
  }
  void DefaultInstance() override {}
  void SetAnalyticsCollectionEnabled(bool) override {}
  void LogEvent(const std::string&) override {}
  void LogEvent(const std::string&, const std::vector<AnalyticsParam>&) override {}
};
}  // namespace

std::unique_ptr<AnalyticsSdk> MakeDefaultAnalyticsSdk(Engine&) { return std::make_unique<PlaceholderAnalytics>(); }

}  // namespace tb
