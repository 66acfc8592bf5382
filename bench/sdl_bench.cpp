// Window backend costs: start to the first drawn frame, and drawing the busiest scene at phone
// resolution with the software renderer. Peak memory is reported as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>

#include "platform/engine.h"
#include "platform/sdl/offscreen_backend.h"

namespace {

using namespace tb;

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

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

void BM_DrawMusicStage(benchmark::State& state) {
  Engine engine(Phone());
  sdl::OffscreenBackend app;
  app.Open(engine);
  engine.Prefs().SetInt("tambolyportraittutorialwatched", 1);
  engine.LoadSceneNow("MusicGameplayPortrait");
  engine.Advance(1.0);
  app.Render();  // rasterises and caches the sprites
  double drawn = 0;
  for (auto _ : state) {
    engine.Frame();
    app.Render();
    drawn += app.DrawnShare();
  }
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["drawn_share"] = drawn / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_DrawMusicStage)->Unit(benchmark::kMillisecond);

}  // namespace
