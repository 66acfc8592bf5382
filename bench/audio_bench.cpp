// The band's audio path: one device callback with a full stage, the rendering of a stage's
// patterns when it loads, and how long a drop takes to reach the device buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/media/audio_renderer.h"
#include "platform/media/audio_source.h"
#include "platform/media/mixer.h"
#include "platform/media/pattern_bank.h"

namespace tb {
namespace {

const char* const kStageBeats[] = {"beat_drum", "beat_bass", "beat_keys", "beat_pluck", "beat_ooh",
                                   "beat_bell", "beat_clap", "beat_shaker", "beat_flute", "beat_boing"};

// One 256-frame callback with five band loops at full volume through the limiter.
void BM_AudioCallbackFiveLoops(benchmark::State& state) {
  AssetStore assets(TINYBAND_SOURCE_ASSETS);
  PatternBank bank;
  AudioRenderer renderer;
  for (uint32_t v = 0; v < 5; ++v) {
    AudioCommand c;
    c.voice = v + 1;
    c.clip = bank.Get(assets.GetClip(kStageBeats[v]));
    c.band = true;
    renderer.Post(c);
  }
  std::vector<int16_t> out(2 * 256);
  for (auto _ : state) {
    renderer.Render(out.data(), 256);
    benchmark::DoNotOptimize(out.data());
  }
  if (renderer.Sounding() != 5) state.SkipWithError("the loops stopped");
  // The share of the callback's real-time budget (256 frames = 5.8 ms) one callback takes.
  state.counters["budget_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 256.0 / kOutputRate,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioCallbackFiveLoops);

// What a stage's load spends on sound: its ten patterns, rendered in parallel.
void BM_StagePatternsPerSceneLoad(benchmark::State& state) {
  AssetStore assets(TINYBAND_SOURCE_ASSETS);
  std::vector<AudioClip> clips;
  for (const char* name : kStageBeats) clips.push_back(assets.GetClip(name));
  for (auto _ : state) {
    PatternBank bank;
    for (const AudioClip& c : clips) bank.Request(c);
    benchmark::DoNotOptimize(bank.Flush());
  }
}
BENCHMARK(BM_StagePatternsPerSceneLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// From a drop's arrival on the main thread to the voice's first sample in the device buffer, in
// output frames, with a device thread asking for 256 frames every 5.8 ms as a sound card does.
// The drop is handed over as it arrives; arg 1 adds the wait for the next 60 Hz game frame, as
// when input is read only at the start of a frame.
void BM_DropToFirstSample(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const bool frameWait = state.range(0) == 1;
  constexpr int kBuffer = 256;
  const auto period = std::chrono::nanoseconds(1'000'000'000LL * kBuffer / kOutputRate);
  std::vector<double> latencies;
  std::mt19937 rng(7);
  for (auto _ : state) {
    Engine engine;
    engine.AddSceneSource("Bench", R"({"objects": [{"name": "Drum", "components": [
        {"type": "AudioSource", "clip": "beat_drum", "band": true, "enabled": false}]}]})");
    AudioMixer& mixer = AudioMixer::Of(engine);
    AudioRenderer& renderer = mixer.StartRendering([] { return int64_t{0}; });
    engine.LoadSceneNow("Bench");
    std::atomic<bool> stop{false};
    std::atomic<int64_t> firstFrame{-1};
    std::atomic<int64_t> firstAtNs{0};
    const Clock::time_point origin = Clock::now();
    std::thread device([&] {
      std::vector<float> buffer(2 * kBuffer);
      Clock::time_point next = origin;
      while (!stop.load()) {
        std::this_thread::sleep_until(next);
        next += period;
        const int64_t start = renderer.RenderedFrames();
        renderer.Render(buffer.data(), kBuffer);
        // A voice that sounds after this callback was applied at its start: its first sample is
        // the buffer's first.
        if (firstFrame.load() < 0 && renderer.Sounding() > 0) {
          firstAtNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count());
          firstFrame.store(start);
        }
      }
    });
    // The drop arrives at a random moment of the device's and the game's cycles.
    std::this_thread::sleep_for(std::chrono::microseconds(20000 + std::uniform_int_distribution<int>(0, 16666)(rng)));
    const auto arrival = Clock::now();
    if (frameWait) {
      const auto sinceOrigin = arrival - origin;
      const auto frame = std::chrono::nanoseconds(16'666'667);
      std::this_thread::sleep_until(origin + (sinceOrigin / frame + 1) * frame);
    }
    engine.Find("Drum")->GetComponent<AudioSource>()->SetEnabled(true);
    while (firstFrame.load() < 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    stop = true;
    device.join();
    const double arrivalNs = std::chrono::duration_cast<std::chrono::nanoseconds>(arrival - origin).count();
    // The buffer is full when its callback returns: the sample is in it from then on.
    latencies.push_back((static_cast<double>(firstAtNs.load()) - arrivalNs) * 1e-9 * kOutputRate);
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["median_frames"] = latencies[latencies.size() / 2];
  state.counters["max_frames"] = latencies.back();
}
BENCHMARK(BM_DropToFirstSample)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tb
