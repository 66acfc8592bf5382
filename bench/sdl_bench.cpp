// Window backend costs: start to the first drawn frame, and drawing the busiest scene at phone
// resolution with the software renderer. Peak memory and the draw's heap allocations (operator
// new and SDL's own) are reported as counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "alloc_count.h"
#include "shipped_scenes.h"
#include "platform/engine.h"
#include "platform/events.h"
#include "platform/scene_object.h"
#include "platform/ui/rect_math.h"
#include "platform/sdl/offscreen_backend.h"
#include "platform/ui/picture_drawer.h"

namespace {

using namespace tb;

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// SDL's own heap allocations (surfaces, scratch buffers of its renderers), counted through
// SDL's memory hooks, which pass every call on to the functions SDL had.
std::atomic<uint64_t> gSdlAllocations{0};

SDL_malloc_func gMalloc = nullptr;
SDL_calloc_func gCalloc = nullptr;
SDL_realloc_func gRealloc = nullptr;
SDL_free_func gFree = nullptr;

void CountSdlAllocations() {
  if (gMalloc) return;
  SDL_GetMemoryFunctions(&gMalloc, &gCalloc, &gRealloc, &gFree);
  SDL_SetMemoryFunctions(
      [](size_t n) {
        gSdlAllocations.fetch_add(1, std::memory_order_relaxed);
        return gMalloc(n);
      },
      [](size_t n, size_t size) {
        gSdlAllocations.fetch_add(1, std::memory_order_relaxed);
        return gCalloc(n, size);
      },
      [](void* p, size_t n) {
        gSdlAllocations.fetch_add(1, std::memory_order_relaxed);
        return gRealloc(p, n);
      },
      [](void* p) { gFree(p); });
}

// Heap allocations of both kinds so far: operator new and SDL's.
uint64_t AllAllocations() { return bench::Allocations() + gSdlAllocations.load(std::memory_order_relaxed); }

EngineOptions Phone() {
  EngineOptions o;
  o.screenWidth = 1080;
  o.screenHeight = 1920;
  return o;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Engine engine(Phone());
    sdl::OffscreenBackend app;
    app.Open(engine);
    engine.LoadSceneNow("PreSplash");
    engine.Frame();
    app.Render();
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);

// Drawing a scene's frames once its pictures have settled. The first second of frames is drawn
// before the count: there the sprites still get their settled sizes rasterised, a cost each run
// pays once (`settle_allocs`), which divided by the run's frames would make the figure a frame
// depend on how many frames the run took.
void DrawFrames(benchmark::State& state, Engine& engine, sdl::OffscreenBackend& app) {
  app.Render();  // rasterises and caches the sprites
  CountSdlAllocations();
  const uint64_t settling = AllAllocations();
  for (int frame = 0; frame < 60; ++frame) {
    engine.Frame();
    app.Render();
  }
  const uint64_t settleAllocations = AllAllocations() - settling;
  double drawn = 0;
  uint64_t allocations = 0, allocatingFrames = 0;
  for (auto _ : state) {
    engine.Frame();
    const uint64_t before = AllAllocations();
    app.Render();
    allocations += AllAllocations() - before;
    allocatingFrames += AllAllocations() != before;
    drawn += app.DrawnShare();
  }
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  // What allocates at all is new: a text that changed, a size rasterised once it has settled.
  state.counters["draw_allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["allocating_frames"] = static_cast<double>(allocatingFrames) / frames;
  state.counters["settle_allocs"] = static_cast<double>(settleAllocations);
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["drawn_share"] = drawn / frames;
}

// The music stage after `dancers` characters were dragged onto its pads, where they dance.
void DrawMusicStage(benchmark::State& state, int dancers) {
  Engine engine(Phone());
  sdl::OffscreenBackend app;
  app.Open(engine);
  engine.Prefs().SetInt("tambolyportraittutorialwatched", 1);
  engine.LoadSceneNow("MusicGameplayPortrait");
  engine.Advance(1.0);
  const char* characters[] = {"Drum", "Clap", "Shaker", "Bass", "Keys"};
  for (int i = 0; i < dancers; ++i) {
    const SceneObject* from = engine.Find(std::string("Canvas/Tray/") + characters[i]);
    const SceneObject* to = engine.Find("Canvas/Stage/Slot" + std::to_string(i + 1) + "/Pad");
    if (!from || !to) {
      state.SkipWithError("the stage has no such character or pad");
      return;
    }
    const Vec2 a = ScreenCenter(*from), b = ScreenCenter(*to);
    engine.Events().Queue({PointerAction::Down, a, 0});
    for (int step = 1; step <= 10; ++step) {
      engine.Frame();
      engine.Events().Queue({PointerAction::Move, a + (b - a) * (static_cast<float>(step) / 10.0f), 0});
    }
    engine.Frame();
    engine.Events().Queue({PointerAction::Up, b, 0});
    engine.Advance(0.5);
  }
  DrawFrames(state, engine, app);
}

void BM_DrawMusicStage(benchmark::State& state) { DrawMusicStage(state, 0); }
BENCHMARK(BM_DrawMusicStage)->Unit(benchmark::kMillisecond);

void BM_DrawMusicStageDancing(benchmark::State& state) { DrawMusicStage(state, 5); }
BENCHMARK(BM_DrawMusicStageDancing)->Unit(benchmark::kMillisecond);

// The balloon game's round: its balloons and stars turn as they float.
void BM_DrawBalloons(benchmark::State& state) {
  Engine engine(Phone());
  sdl::OffscreenBackend app;
  app.Open(engine);
  bench::SkipFirstRun(engine);
  engine.LoadSceneNow(scenes::kMemoryGame);
  engine.Advance(1.0);
  DrawFrames(state, engine, app);
}
BENCHMARK(BM_DrawBalloons)->Unit(benchmark::kMillisecond);

// Keeping a finished coloring picture: taking its 900x900 parts as they are, drawing them and
// encoding the PNG. Bytes of the file as a counter.
const SceneObject* ShownPictureParts(Engine& engine) {
  engine.Prefs().SetInt("colortutorialwatched", 1);
  engine.LoadSceneNow("Coloring Shape");
  engine.Advance(0.5);
  const SceneObject* parts = nullptr;
  for (const char* picture : {"House", "Flower", "Fish", "Rocket"})
    if (SceneObject* p = engine.Find(std::string("Canvas/Pictures/") + picture); p && p->Shown()) parts = p->Find("Parts");
  return parts;
}

// The part of keeping a picture that the frame of the win pays: taking it as it is (and, here,
// letting it go); drawing, encoding and writing follow on the writer thread.
void BM_KeepColoringPictureFrame(benchmark::State& state) {
  Engine engine(Phone());
  const SceneObject* parts = ShownPictureParts(engine);
  if (!parts) {
    state.SkipWithError("no picture shown");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SnapshotPicture(engine, *parts));
}
BENCHMARK(BM_KeepColoringPictureFrame)->Unit(benchmark::kMillisecond);

void BM_KeepColoringPicture(benchmark::State& state) {
  Engine engine(Phone());
  const SceneObject* parts = ShownPictureParts(engine);
  if (!parts) {
    state.SkipWithError("no picture shown");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) bytes = DrawPicturePng(engine, *parts).value_or("").size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KeepColoringPicture)->Unit(benchmark::kMillisecond);

}  // namespace
