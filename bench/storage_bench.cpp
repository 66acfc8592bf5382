// Frames on a slow disk: the every-mode session (preferences, analytics events, ad-revenue
// records) on a file system whose every sync takes 30 ms, as on a phone's worn flash. The longest
// frame says whether storage ever holds the game up: writes on the writer thread (a window run's
// way), inline writes (a headless run's way), and no data folder at all, the frames without storage.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/durable_file.h"
#include "platform/engine.h"
#include "platform/headless/script.h"

namespace {

using namespace tb;
namespace fs = std::filesystem;

class SlowSyncFileSystem : public FileSystem {
 public:
  int SyncData(int fd) override {
    std::this_thread::sleep_for(kSync);
    return FileSystem::SyncData(fd);
  }
  int SyncAll(int fd) override {
    std::this_thread::sleep_for(kSync);
    return FileSystem::SyncAll(fd);
  }
  static constexpr std::chrono::milliseconds kSync{30};
};

fs::path MakeDataFolder() {
  std::string pattern = (fs::temp_directory_path() / "tinyband-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}

void BM_FramesWithSlowStorage(benchmark::State& state) {
  enum Storage { kNone, kInline, kWriterThread };
  const auto storage = static_cast<Storage>(state.range(0));
  const Script script = LoadScriptFile(fs::path(TINYBAND_SOURCE_ASSETS).parent_path() / "bench/sessions/every_mode.json");
  double longest = 0.0, longestAt = 0.0;
  size_t frames = 0, stored = 0, prefChanges = 0;
  for (auto _ : state) {
    const fs::path data = MakeDataFolder();
    SlowSyncFileSystem slow;
    {
      EngineOptions options;
      if (storage != kNone) options.dataDir = data;
      options.fileSystem = &slow;
      options.writerThread = storage == kWriterThread;
      Engine engine(options);
      engine.Trace().KeepInMemory(true);
      for (const auto& [key, value] : script.prefs) engine.Prefs().SetInt(key, value);
      ScriptRunner runner(engine, script);
      // The session's every scene, its start-up included.
      engine.LoadSceneNow("PreSplash");
      const double end = script.LastStepTime() + 5.0;
      while (engine.FrameTime() < end) {
        runner.RunDue();
        const double at = engine.FrameTime();
        const auto start = std::chrono::steady_clock::now();
        engine.Frame();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (took.count() > longest) {
          longest = took.count();
          longestAt = at;
        }
        ++frames;
      }
      engine.Writer().Drain();
      stored = engine.Trace().Of("stored").size();
      prefChanges = engine.Trace().Of("pref").size();
    }
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  state.counters["max_frame_ms"] = longest;
  // The game time of that frame, to tell a scene change from a write.
  state.counters["max_frame_at_s"] = longestAt;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["records_stored"] = static_cast<double>(stored);
  state.counters["pref_changes"] = static_cast<double>(prefChanges);
}

// 2: writer thread, 1: inline, 0: no data folder.
BENCHMARK(BM_FramesWithSlowStorage)->ArgName("storage")->Arg(2)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
