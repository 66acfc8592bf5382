// Engine core costs: an idle frame over many objects and waiting routines, one routine
// resumption, and loading a large scene file.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine.h"
#include "platform/scene_file.h"

namespace {

using namespace tb;

class Waiter : public Component {
 public:
  Routine Forever(double every) {
    for (;;) co_await Wait(every);
  }
};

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
  engine.Frame();
  for (auto _ : state) engine.Frame();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IdleFrameWithWaitingRoutines)->Arg(1000);

void BM_RoutineResumption(benchmark::State& state) {
  Engine engine;
  engine.AddSceneSource("One", R"({"objects": [{"name": "A"}]})");
  engine.LoadSceneNow("One");
  auto& w = engine.Find("A")->AddComponent<Waiter>();
  const int perFrame = 1000;
  for (int i = 0; i < perFrame; ++i) w.StartRoutine(w.Forever(0.0));
  for (auto _ : state) engine.Frame();
  state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_RoutineResumption);

void BM_LoadSceneFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = BigScene(n);
  Engine engine;
  for (auto _ : state) {
    SceneObject root(engine, "", nullptr, false);
    BuildScene(engine, "Big", text, root);
    benchmark::DoNotOptimize(root.Children().size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadSceneFile)->Arg(1000);

}  // namespace
