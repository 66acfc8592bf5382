// Feeds arbitrary bytes to the preference store as its file: opening it either reads it or sets it
// aside, and after setting a key and flushing, a new process reads that key back from a file that
// is again a JSON object of 32-bit integers.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace {

namespace fs = std::filesystem;

// On a memory file system when there is one: the store syncs every write.
const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "tinyband-prefs-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] { fs::remove_all(Folder()); });
    return fs::path(pattern);
  }();
  return folder;
}

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "prefs_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& dir = Folder();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
  std::ofstream(dir / "prefs.json", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  // One engine for its log; each store below is a process of its own as far as the file goes.
  static tb::Engine engine;
  tb::Logger& log = engine.Log();
  log.Clear();
  {
    tb::PreferenceStore store(engine);
    store.Open(dir);
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(dir))
      setAside |= entry.path().filename().string().starts_with("prefs.json.corrupt-");
    const bool kept = fs::exists(dir / "prefs.json");
    if (setAside == kept) Broken("the file was neither read nor set aside");
    if (setAside && (log.Lines().empty() || log.Lines().back().level != tb::LogLevel::Error))
      Broken("a file set aside without an error");
    store.SetInt("FuzzKey", 1234567);
    if (!store.Flush()) Broken("the flush failed");
  }
  log.Clear();
  tb::PreferenceStore again(engine);
  again.Open(dir);
  if (again.GetInt("FuzzKey") != 1234567) Broken("the key did not read back");
  if (!log.Lines().empty()) Broken("the store's own file was refused");
  return 0;
}
