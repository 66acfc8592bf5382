// The shipped scenes, heard through the headless device: a full stage, the volume changer at full
// volume and the menu music play at matched loudness, and none of them clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/virtual_audio_device.h"
#include "platform/media/audio_source.h"
#include "platform/media/mixer.h"
#include "test_support.h"

namespace tb::testing {
namespace {

struct Level {
  double rmsDb = -200.0;
  int peak = 0;
};

class SceneSound {
 public:
  explicit SceneSound(const std::string& scene) : t(Options()) {
    device_ = std::make_unique<VirtualAudioDevice>(
        t.engine, [this](const int16_t* s, int n) { samples_.insert(samples_.end(), s, s + 2 * n); });
    t.engine.LoadSceneNow(scene);
    // Before anything plays on purpose: the components' first frame.
    Run(1);
  }
  // Every band source of the scene, in tree order.
  std::vector<AudioSource*> BandSources() {
    std::vector<AudioSource*> out;
    Collect(t.engine.SceneRoot(), out);
    return out;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      t.engine.Frame();
      device_->Pump();
    }
  }
  // Loudness of the next `seconds` of the mix.
  Level Listen(double seconds) {
    const size_t from = samples_.size();
    Run(static_cast<int>(std::lround(seconds * 60.0)));
    Level l;
    double sum = 0.0;
    for (size_t i = from; i < samples_.size(); ++i) {
      const double v = samples_[i] / 32768.0;
      sum += v * v;
      l.peak = std::max(l.peak, std::abs(static_cast<int>(samples_[i])));
    }
    const double rms = std::sqrt(sum / static_cast<double>(samples_.size() - from));
    l.rmsDb = 20.0 * std::log10(std::max(rms, 1e-10));
    return l;
  }
  TestEngine t;

 private:
  static EngineOptions Options() {
    EngineOptions o;
    o.assetsDir = TINYBAND_SOURCE_ASSETS;
    return o;
  }
  static void Collect(SceneObject& o, std::vector<AudioSource*>& out) {
    if (AudioSource* s = o.GetComponent<AudioSource>(); s && s->band) out.push_back(s);
    for (const auto& child : o.Children()) Collect(*child, out);
  }
  std::vector<int16_t> samples_;
  std::unique_ptr<VirtualAudioDevice> device_;
};

constexpr double kSeconds = 4.8;  // two bars of the band: every loop plays through once
constexpr int kFullScale = 32767;

Level MenuMusic() {
  SceneSound menu("MusicMainMenu");
  return menu.Listen(kSeconds);
}

// The stage with five characters, picked from its tray by `pick` (indices into the tray).
Level Stage(const std::vector<int>& pick) {
  SceneSound stage("MusicGameplayPortrait");
  std::vector<AudioSource*> tray = stage.BandSources();
  EXPECT_GE(tray.size(), 10u);
  for (int i : pick) tray.at(static_cast<size_t>(i))->SetEnabled(true);
  stage.Run(2);
  return stage.Listen(kSeconds);
}

// Each character alone, loudest first.
std::vector<int> TrayByLoudness() {
  SceneSound stage("MusicGameplayPortrait");
  std::vector<AudioSource*> tray = stage.BandSources();
  std::vector<std::pair<double, int>> loudness;
  for (size_t i = 0; i < tray.size(); ++i) {
    tray[i]->SetEnabled(true);
    stage.Run(2);
    loudness.push_back({stage.Listen(kSeconds).rmsDb, static_cast<int>(i)});
    tray[i]->SetEnabled(false);
    stage.Run(2);
  }
  std::sort(loudness.rbegin(), loudness.rend());
  std::vector<int> order;
  for (const auto& [db, i] : loudness) order.push_back(i);
  return order;
}

}  // namespace

TEST(Loudness, AFullStageAndTheVolumeChangerMatchTheMenuMusicAndNeverClip) {
  const Level menu = MenuMusic();
  ASSERT_GT(menu.rmsDb, -40.0) << "the menu music is not heard";

  const std::vector<int> order = TrayByLoudness();
  ASSERT_GE(order.size(), 10u);
  const Level loudest = Stage({order[0], order[1], order[2], order[3], order[4]});
  const Level quietest = Stage({order[5], order[6], order[7], order[8], order[9]});

  SceneSound volume("VolumeChanger");
  for (AudioSource* s : volume.BandSources()) s->SetVolume(1.0f);
  volume.Run(2);
  const Level animals = volume.Listen(kSeconds);

  const struct {
    const char* what;
    Level level;
  } heard[] = {{"the loudest full stage", loudest}, {"the quietest full stage", quietest}, {"every animal at full volume", animals}};
  for (const auto& h : heard) {
    EXPECT_NEAR(h.level.rmsDb, menu.rmsDb, 3.0) << h.what << " against the menu music at " << menu.rmsDb << " dB";
    EXPECT_LT(h.level.peak, kFullScale) << h.what;
  }
  EXPECT_LT(menu.peak, kFullScale);
}

}  // namespace tb::testing
