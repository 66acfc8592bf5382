/*
 * Keeps the engine's one analytics SDK in a holder kept as an engine service. Analytics() fills an
 * empty holder with the default on first use, FindAnalyticsSdk() only looks, and
 * InstallAnalyticsSdk() replaces what is there.
 */
#include "platform/analytics_sdk.h"

#include "platform/engine.h"

namespace tb {

std::unique_ptr<AnalyticsSdk> MakeDefaultAnalyticsSdk(Engine& engine);

namespace {
struct AnalyticsSdkHolder {
  std::unique_ptr<AnalyticsSdk> sdk;
};
}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a number outside the enumerators, such as 8 cast to the enum.
  return "Unknown";
}

AnalyticsSdk& Analytics(Engine& engine) {
  auto& holder = engine.Service<AnalyticsSdkHolder>();
  if (!holder.sdk) holder.sdk = MakeDefaultAnalyticsSdk(engine);
  return *holder.sdk;
}

AnalyticsSdk* FindAnalyticsSdk(Engine& engine) {
  auto* holder = engine.FindService<AnalyticsSdkHolder>();
  return holder ? holder->sdk.get() : nullptr;
}

// The SDK held before is destroyed here, so references from Analytics() end with it. After a null
// one, the next Analytics() makes the default.
void InstallAnalyticsSdk(Engine& engine, std::unique_ptr<AnalyticsSdk> sdk) {
  engine.Service<AnalyticsSdkHolder>().sdk = std::move(sdk);
}

}  // namespace tb
