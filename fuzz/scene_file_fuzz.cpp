// Feeds arbitrary bytes to the scene loader: it must refuse bad files with a SceneError and never
// crash, hang or leak. Our own JSON reader must take exactly the texts the JSON library takes and
// read the same values from them; any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/json_nodes.h"
#include "platform/json_text.h"
#include "platform/scene_file.h"

namespace {

void CompareWithLibrary(const std::string& text) {
  tb::JsonNode ours;
  const bool taken = tb::ReadJsonNodes(text, ours);
  try {
    tb::CheckJsonText(text);
  } catch (const tb::JsonTextError&) {
    // Refused before the library runs; our reader must refuse it too.
    if (taken) {
      std::fprintf(stderr, "our reader took a text with a NUL byte or nested too deep\n");
      std::abort();
    }
    return;
  }
  std::optional<nlohmann::json> library;
  try {
    library = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception&) {
  }
  if (taken != library.has_value()) {
    std::fprintf(stderr, "our reader %s a text the library %s\n", taken ? "took" : "refused",
                 taken ? "refuses" : "takes");
    std::abort();
  }
  if (library && !tb::SameAsLibrary(ours, *library)) {
    std::fprintf(stderr, "our reader read %s, the library %s\n", tb::ToJson(ours).dump().c_str(), library->dump().c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tb::Engine engine;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CompareWithLibrary(text);
  tb::SceneObject root(engine, "", nullptr, false);
  try {
    tb::BuildScene(engine, "fuzz", text, root);
  } catch (const tb::SceneError&) {
  }
  return 0;
}
