// One frame of the media systems under a busy scene: 50 dancing characters and 20 colour fades.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine.h"
#include "platform/media/animator.h"
#include "platform/media/synth.h"
#include "platform/media/tween.h"
#include "platform/ui/image.h"

namespace tb {
namespace {

// Describes a one-second dance as key lists in which times and values pair up by index. Position,
// scale and rotation end on the value they began with, so starting over shows no jump. The sprite
// track changes pose at 0.5, and its names match the two sprites defined for `frames`.
AnimationControllerAsset Dance(AssetStore& assets) {
  AnimationControllerAsset a;
  a.length = 1.0;
  a.position.times = {0.0, 0.25, 0.5, 0.75, 1.0};
  a.position.values = {{0, 0}, {0, 12}, {0, 0}, {0, 6}, {0, 0}};
  a.scale.times = {0.0, 0.5, 1.0};
  a.scale.values = {{1, 1}, {1.1f, 0.9f}, {1, 1}};
  a.rotation.times = {0.0, 0.5, 1.0};
  a.rotation.values = {{-8}, {8}, {-8}};
  a.sprite.times = {0.0, 0.5};
  a.sprite.sprites = {"pose_a", "pose_b"};
  a.frames = {assets.DefineSprite("pose_a"), assets.DefineSprite("pose_b")};
  return a;
}

// Fades back and forth for ever, so twenty tweens are always running.
void Fade(Image& part) {
  // The target is the far end from the present colour: red at 1 goes to black, red at 0 to white.
  // The callback holds `part` by reference, so the image must outlive its fades.
  const Color to = part.color.r > 0.5f ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
  ColorTween(part, to, 0.5, Ease::QuadraticInOut, [&part] { Fade(part); });
}

void BM_MediaFrame(benchmark::State& state) {
  Engine engine;
  engine.AddSceneSource("Bench", R"({"objects": [{"name": "Stage"}]})");
  engine.LoadSceneNow("Bench");
  SceneObject& stage = *engine.Find("Stage");
  // One controller is defined once and given to all fifty dancers.
  AnimationController dance = engine.Assets().DefineController("dance", Dance(engine.Assets()));
  for (int i = 0; i < 50; ++i) {
    Animator& a = stage.CreateChild("Dancer" + std::to_string(i)).AddComponent<Animator>();
    a.SetController(dance);
  }
  std::vector<Image*> parts;
  for (int i = 0; i < 20; ++i) parts.push_back(&stage.CreateChild("Part" + std::to_string(i)).AddComponent<Image>());
  for (Image* p : parts) Fade(*p);
  for (auto _ : state) engine.Frame();
  // Each image carries one fade at a time, so a count other than 20 means a finished fade did not
  // start its successor.
  if (RunningTweens() != 20) state.SkipWithError("the fades stopped running");
}
BENCHMARK(BM_MediaFrame);

void BM_RenderPattern(benchmark::State& state) {
  // Parsed outside the loop, so only rendering is timed. The sixteen entries match `steps`, nine
  // of them notes and seven null.
  const nlohmann::json pattern = nlohmann::json::parse(R"({"tempo": 100, "steps": 16, "instrument": "pluck",
      "notes": [1, null, 3, null, 5, null, 3, null, 6, null, 5, 3, 2, null, null, 1]})");
  for (auto _ : state) benchmark::DoNotOptimize(RenderPattern(pattern, 44100));
}
BENCHMARK(BM_RenderPattern);

}  // namespace
}  // namespace tb
