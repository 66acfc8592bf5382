// Feeds arbitrary bytes to the beat-pattern and animation readers: a bad asset is an AssetError,
// never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets.h"
#include "platform/media/synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto j = nlohmann::json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                       nullptr, false);
  if (j.is_discarded()) return 0;
  static tb::AssetStore store(TINYBAND_SOURCE_ASSETS);
  try {
    tb::ParsePattern(j, "fuzz.json");
  } catch (const tb::AssetError&) {
  }
  try {
    tb::ParseController("fuzz", j, "fuzz.json", store);
  } catch (const tb::AssetError&) {
  }
  return 0;
}
