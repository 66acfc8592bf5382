#pragma once
// The analytics SDK as the game sees it. The process has one; by default it is the local
// analytics store of platform/sdk, and tests install doubles.
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tb {

class Engine;

// Result of the dependency check; 0 means the SDK can be used.
enum class DependencyStatus : int {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdating = 5,
  UnavailableUpdaterequired = 6,
  UnavailableOther = 7,
};
const char* DependencyStatusName(DependencyStatus status);

struct AnalyticsParam {
  std::string name;
  std::variant<std::string, double> value;
};

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  // Asynchronous; the continuation may run on a worker thread and must touch only the SDK.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) = 0;
  // The SDK's default app instance, created on first use.
  virtual void DefaultInstance() = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  // Both throw std::invalid_argument for an invalid event or parameter name.
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) = 0;
  // Forgets everything recorded on this device: events, held or written, and the install id.
  virtual void ResetAnalyticsData() = 0;
};

// The process's analytics SDK (the local store unless another was installed).
AnalyticsSdk& Analytics(Engine& engine);
void InstallAnalyticsSdk(Engine& engine, std::unique_ptr<AnalyticsSdk> sdk);
// The installed SDK without creating the default one; nullptr when none was made yet.
AnalyticsSdk* FindAnalyticsSdk(Engine& engine);

}  // namespace tb
