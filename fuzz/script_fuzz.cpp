// Feeds arbitrary bytes to the runner's script parser: a bad script is a ScriptError, never a
// crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    tb::ParseScript(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const tb::ScriptError&) {
  }
  return 0;
}
