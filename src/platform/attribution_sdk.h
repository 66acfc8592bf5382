#pragma once
// The ad-revenue attribution SDK as the game sees it: one record per ad impression. The process
// has one; by default it is the local attribution store of platform/sdk, and tests install doubles.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tb {

class Engine;

struct AdRevenueRecord {
  std::string monetizationNetwork;
  // The attribution SDK's identifier of the ad mediation SDK in use.
  std::string mediationNetwork;
  double revenue = 0.0;
  std::string currency;
  // Kept in the order they were added.
  std::vector<std::pair<std::string, std::string>> additionalParameters;
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void LogAdRevenue(const AdRevenueRecord& record) = 0;
  // Forgets everything recorded on this device: the records and the install id.
  virtual void ForgetMe() = 0;
};

// The process's attribution SDK (the local store unless another was installed).
AttributionSdk& Attribution(Engine& engine);
void InstallAttributionSdk(Engine& engine, std::unique_ptr<AttributionSdk> sdk);
// The installed SDK without creating the default one; nullptr when none was made yet.
AttributionSdk* FindAttributionSdk(Engine& engine);

}  // namespace tb
