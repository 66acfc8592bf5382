// Feeds arbitrary bytes to the scene loader: it must refuse bad files with a SceneError and never
// crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "platform/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tb::Engine engine;
  const std::string text(reinterpret_cast<const char*>(data), size);
  tb::SceneObject root(engine, "", nullptr, false);
  try {
    tb::BuildScene(engine, "fuzz", text, root);
  } catch (const tb::SceneError&) {
  }
  return 0;
}
