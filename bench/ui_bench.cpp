// Pointer dispatch over a full screen of touch targets.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/events.h"
#include "platform/ui/rect_math.h"

namespace {

using Json = nlohmann::json;

// 500 tiles in a 20 x 25 grid filling a 540 x 960 screen, each a drawn raycast target; the first
// one is a draggable-like target so that moves run a drag.
std::string TileScene() {
  Json tiles = Json::array();
  for (int i = 0; i < 500; ++i) {
    const int col = i % 20, row = i / 20;
    Json components = Json::array({{{"type", "Image"}}});
    if (i == 0) components.push_back({{"type", "Slider"}});
    tiles.push_back({{"name", "Tile" + std::to_string(i)},
                     {"rect",
                      {{"anchor", {0, 0}},
                       {"pivot", {0, 0}},
                       {"pos", {col * 27, row * 38.4}},
                       {"size", {27, 38.4}},
                       {"rotation", (i % 7) * 3}}},
                     {"components", components}});
  }
  Json canvas = {{"name", "Canvas"},
                 {"components", Json::array({{{"type", "Canvas"}, {"fixedScale", 1.0}}})},
                 {"children", tiles}};
  return Json{{"objects", Json::array({canvas})}}.dump();
}

void BM_PointerMoveDuringDrag(benchmark::State& state) {
  tb::Engine engine;
  engine.AddSceneSource("Tiles", TileScene());
  engine.LoadSceneNow("Tiles");
  tb::EventSystem& events = engine.Events();
  const tb::Vec2 start = tb::ScreenCenter(*engine.Find("Canvas/Tile0"));
  events.Queue({tb::PointerAction::Down, start, 0});
  events.Queue({tb::PointerAction::Move, start + tb::Vec2{20, -20}, 0});
  events.Dispatch();
  float x = 0.0f;
  for (auto _ : state) {
    // Sweep across the grid so the raycast under each move ends at a different tile.
    x = x >= 530.0f ? 0.0f : x + 1.0f;
    events.Queue({tb::PointerAction::Move, {x, 960.0f - x * 1.7f}, 0});
    events.Dispatch();
  }
  benchmark::DoNotOptimize(events.Dragging());
}
BENCHMARK(BM_PointerMoveDuringDrag);

void BM_RaycastOverFiveHundredTargets(benchmark::State& state) {
  tb::Engine engine;
  engine.AddSceneSource("Tiles", TileScene());
  engine.LoadSceneNow("Tiles");
  float x = 0.0f;
  for (auto _ : state) {
    x = x >= 530.0f ? 0.0f : x + 1.0f;
    benchmark::DoNotOptimize(engine.Events().Raycast({x, 960.0f - x * 1.7f}));
  }
}
BENCHMARK(BM_RaycastOverFiveHundredTargets);

}  // namespace
