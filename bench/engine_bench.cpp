// Engine core costs: an idle frame over many objects and waiting routines, objects destroyed
// before their first frame, one routine resumption, loading a large scene file, and changing scenes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/scene_file.h"
#include "shipped_scenes.h"

namespace {

using namespace tb;

// Gives the benchmarks a component whose routine never finishes, so the wait length alone decides
// the load. A huge wait leaves the routine parked through the whole run, and a zero wait makes it
// due again at once.
class Waiter : public Component {
 public:
  Routine Forever(double every) {
    for (;;) co_await Wait(every);
  }
};

// Builds the scene text by hand: one Canvas with `objects` flat children, each carrying a rect and
// a CanvasGroup. The comma goes before each child but the first, so 2 gives O0,O1 and 0 still
// gives valid JSON with an empty list.
std::string BigScene(int objects) {
  std::string s = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)";
  for (int i = 0; i < objects; ++i) {
    if (i) s += ",";
    s += R"({"name": "O)" + std::to_string(i) +
         R"(", "rect": {"pos": [1, 2], "size": [40, 40]}, "components": [{"type": "CanvasGroup", "alpha": 0.5}]})";
  }
  return s + "]}]}";
}

void BM_IdleFrameWithWaitingRoutines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  engine.AddSceneSource("Big", BigScene(n));
  engine.LoadSceneNow("Big");
  SceneObject& canvas = *engine.Find("Canvas");
  for (const auto& child : canvas.Children()) {
    auto& w = child->AddComponent<Waiter>();
    w.StartRoutine(w.Forever(1e9));
  }
  // This frame runs before timing starts, so the first-frame work of the components just added
  // stays out of the idle figure.
  engine.Frame();
  for (auto _ : state) engine.Frame();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IdleFrameWithWaitingRoutines)->Arg(1000);

// Objects destroyed before their first frame: each one's components wait in the start queue.
void BM_DestroyBeforeFirstFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    engine->AddSceneSource("Big", BigScene(n));
    engine->LoadSceneNow("Big");
    // The pointers are copied out first so that the timed loop does not walk Children() while
    // Destroy is being called on its entries.
    std::vector<SceneObject*> objects;
    for (const auto& child : engine->Find("Canvas")->Children()) objects.push_back(child.get());
    state.ResumeTiming();
    for (SceneObject* o : objects) engine->Destroy(*o);
    engine->Frame();
    // Tearing down the engine is kept out of the figure, which covers the Destroy calls and the
    // one frame after them.
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyBeforeFirstFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RoutineResumption(benchmark::State& state) {
  Engine engine;
  engine.AddSceneSource("One", R"({"objects": [{"name": "A"}]})");
  engine.LoadSceneNow("One");
  auto& w = engine.Find("A")->AddComponent<Waiter>();
  const int perFrame = 1000;
  for (int i = 0; i < perFrame; ++i) w.StartRoutine(w.Forever(0.0));
  for (auto _ : state) engine.Frame();
  // Counts one resumption per routine per frame: 10 iterations give 10,000 items.
  state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_RoutineResumption);

void BM_LoadSceneFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = BigScene(n);
  Engine engine;
  for (auto _ : state) {
    // The root is local to the pass, so the time covers destroying the built tree as well as
    // parsing and building it.
    SceneObject root(engine, "", nullptr, false);
    BuildScene(engine, "Big", text, root);
    benchmark::DoNotOptimize(root.Children().size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadSceneFile)->Arg(1000);

// A scene file never loaded before: parse, build, activate, destroy the old scene, one frame.
void BM_SceneChange(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = BigScene(n);
  Engine engine;
  engine.AddSceneSource("Start", R"({"objects": [{"name": "A"}]})");
  engine.LoadSceneNow("Start");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh name each pass keeps a scene from being one the engine has already loaded. The first
    // pass makes Big0 and leaves round at 1, so no text is replaced; the second makes Big1, leaves
    // round at 2 and replaces the text of Big0.
    const std::string name = "Big" + std::to_string(round++);
    engine.AddSceneSource(name, text);
    // The text of the scene left behind is no longer needed.
    if (round > 1) engine.AddSceneSource("Big" + std::to_string(round - 2), "");
    state.ResumeTiming();
    engine.LoadScene(name);
    engine.Frame();
  }
  // Checked once, after the last pass: with n = 1000 the scene holds 1001 objects, the Canvas
  // included, so fewer than 1000 means the timings were not of a built scene.
  if (engine.LiveObjects() < static_cast<size_t>(n)) state.SkipWithError("the scene was not built");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneChange)->Arg(1000)->Unit(benchmark::kMillisecond);

// A shipped scene entered again (its first-run tutorial already watched).
void BM_SceneReenter(benchmark::State& state, const char* scene) {
  Engine engine;
  // The preferences must be set before the scene loads, or its first-run tutorial could start and
  // be timed.
  bench::SkipFirstRun(engine);
  engine.LoadSceneNow(scene);
  // The first entry and its frame are paid here, so that each timed pass enters a scene already
  // visited.
  engine.Frame();
  for (auto _ : state) {
    engine.LoadScene(scene);
    engine.Frame();
  }
  if (engine.SceneName() != scene) state.SkipWithError("the scene was left");
}
// The second argument only labels the case in the results; the third is the scene name handed to
// the function.
BENCHMARK_CAPTURE(BM_SceneReenter, PreSplash, "PreSplash")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneReenter, MusicMainMenu, scenes::kMainMenu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneReenter, MusicGameplayPortrait, scenes::kMusicPortrait)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneReenter, MusicGameplayLandscape, scenes::kMusicLandscape)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneReenter, MemoryGame, scenes::kMemoryGame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneReenter, KeyboardTyping, scenes::kKeyboardTyping)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneReenter, VolumeChanger, scenes::kVolumeChanger)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneReenter, Coloring, scenes::kColoring)->Unit(benchmark::kMillisecond);

}  // namespace
