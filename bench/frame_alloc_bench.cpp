// Heap allocations in a steady frame of every shipped scene: a scene is loaded with its first-run
// tutorial already watched, left to settle, then its frames are counted.
#include <benchmark/benchmark.h>

#include "alloc_count.h"
#include "platform/engine.h"
#include "shipped_scenes.h"

namespace {

using namespace tb;

// Ten seconds of game time: long enough to pass timers that fire each second, short enough
// that no round of a game ends.
constexpr int kFrames = 600;

void BM_SteadyFrameAllocations(benchmark::State& state, const char* scene) {
  Engine engine;
  bench::SkipFirstRun(engine);
  engine.LoadSceneNow(scene);
  // Past the scene's opening (routines started, services made, delayed set-up calls done, pools
  // and caches grown).
  engine.Advance(12.0);
  uint64_t frames = 0, allocating = 0, allocations = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    engine.Frame();
    ++frames;
    if (const uint64_t made = bench::Allocations() - before) {
      allocations += made;
      ++allocating;
    }
  }
  if (engine.SceneName() != scene) state.SkipWithError("the scene changed while its frames were counted");
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  // Frames in which something happened (an ad closing, a countdown ending) rather than steady ones.
  state.counters["frames_allocating"] = static_cast<double>(allocating);
}

BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, PreSplash, "PreSplash")->Iterations(kFrames);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, MusicMainMenu, scenes::kMainMenu)->Iterations(kFrames);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, MusicGameplayPortrait, scenes::kMusicPortrait)->Iterations(kFrames);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, MusicGameplayLandscape, scenes::kMusicLandscape)->Iterations(kFrames);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, MemoryGame, scenes::kMemoryGame)->Iterations(kFrames);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, KeyboardTyping, scenes::kKeyboardTyping)->Iterations(kFrames);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, VolumeChanger, scenes::kVolumeChanger)->Iterations(kFrames);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, Coloring, scenes::kColoring)->Iterations(kFrames);

}  // namespace
