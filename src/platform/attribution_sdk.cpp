/*
 * Keeps the engine's one attribution SDK in a holder service, created by Attribution() on first
 * use unless InstallAttributionSdk() filled it earlier.
 */
#include "platform/attribution_sdk.h"

#include "platform/engine.h"

namespace tb {

std::unique_ptr<AttributionSdk> MakeDefaultAttributionSdk(Engine& engine);

namespace {
struct AttributionSdkHolder {
  std::unique_ptr<AttributionSdk> sdk;
};
}  // namespace

AttributionSdk& Attribution(Engine& engine) {
  auto& holder = engine.Service<AttributionSdkHolder>();
  if (!holder.sdk) holder.sdk = MakeDefaultAttributionSdk(engine);
  return *holder.sdk;
}

AttributionSdk* FindAttributionSdk(Engine& engine) {
  auto* holder = engine.FindService<AttributionSdkHolder>();
  return holder ? holder->sdk.get() : nullptr;
}

// Destroys the SDK held before, so a reference taken from Attribution() must not be kept across
// this call.
void InstallAttributionSdk(Engine& engine, std::unique_ptr<AttributionSdk> sdk) {
  engine.Service<AttributionSdkHolder>().sdk = std::move(sdk);
}

}  // namespace tb
