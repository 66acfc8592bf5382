// Feedback sounds: which touch plays which effect, when, at what volume, and what the effects
// bus and the music bus give the sound device.
#include "platform/media/sound_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_test_support.h"
#include "platform/events.h"
#include "platform/media/audio_source.h"
#include "platform/media/mixer.h"
#include "platform/media/synth.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_math.h"
#include "test_support.h"

namespace tb::testing {
namespace {

// Backdrop stretches over the whole canvas and has no Button, so a touch that misses the buttons
// lands on it. Balloon and KeyHigh carry a TapSound beside their Button while Plain has none, and
// Win starts hidden so that a test can show it.
constexpr const char* kScene = R"({"objects": [
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "demo_kick", "volume": 0.6}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
    {"name": "Backdrop", "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image"}]},
    {"name": "Balloon", "rect": {"pos": [-300, 400], "size": [200, 200]}, "components": [
      {"type": "TapSound", "clip": "sfx_pop"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "KeyHigh", "rect": {"pos": [300, 400], "size": [200, 200]}, "components": [
      {"type": "TapSound", "clip": "sfx_key", "pitch": 7}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Plain", "rect": {"pos": [0, -400], "size": [200, 200]}, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Win", "shown": false, "rect": {"pos": [0, 0], "size": [100, 100]}, "components": [
      {"type": "ShowSound", "clip": "sfx_win"}]}
  ]}
]})";

// Stop erases the volume but keeps the clip name, so volumes lists just the voices still started,
// and clips can name each of them.
struct RecordingOutput : AudioOutput {
  std::map<uint32_t, float> volumes;
  std::map<uint32_t, std::string> clips;
  void Start(uint32_t voice, const AudioClip& clip, bool, float volume) override {
    volumes[voice] = volume;
    clips[voice] = clip->name;
  }
  void Stop(uint32_t voice) override { volumes.erase(voice); }
  void SetVolume(uint32_t voice, float volume) override { volumes[voice] = volume; }
};

class SoundEffectsTest : public ::testing::Test {
 protected:
  SoundEffectsTest() {
    // The output is attached before the scene loads, so that the start of the Music voice is
    // recorded too.
    AudioMixer::Of(t.engine).SetOutput(&output);
    t.Load("Effects", kScene);
    t.engine.RunFrames(1);
  }
  // Members are destroyed in reverse order, so output goes before the engine in t. Detaching it
  // first keeps the mixer from holding a pointer to a dead object.
  ~SoundEffectsTest() override { AudioMixer::Of(t.engine).SetOutput(nullptr); }
  // Press and release go into separate frames, so a tap takes two frames and the release is
  // handled in the second.
  void TapAt(Vec2 p) {
    t.engine.Events().Queue({PointerAction::Down, p});
    t.engine.Frame();
    t.engine.Events().Queue({PointerAction::Up, p});
    t.engine.Frame();
  }
  void Tap(const std::string& path) { TapAt(ScreenCenter(t.Obj(path))); }
  // The effect lines of the trace (clips named sfx_...), as "source clip state".
  std::vector<std::string> Effects() {
    std::vector<std::string> out;
    // The type is checked before the clip is read as a string, so a line without a text clip is
    // skipped instead of throwing.
    for (const auto& l : t.engine.Trace().Of("audio"))
      if (l["clip"].is_string() && l["clip"].get<std::string>().starts_with("sfx_"))
        out.push_back(l["audio"].get<std::string>() + " " + l["clip"].get<std::string>() + " " + l["state"].get<std::string>());
    return out;
  }
  TestEngine t;
  RecordingOutput output;
};

TEST_F(SoundEffectsTest, ATapPlaysItsObjectsEffectOnceAtTheTapAndItEndsByItself) {
  t.engine.Trace().Clear();
  Tap("Canvas/Balloon");
  const auto lines = t.engine.Trace().Of("audio");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["audio"], "Canvas/Balloon");
  EXPECT_EQ(lines[0]["clip"], "sfx_pop");
  EXPECT_EQ(lines[0]["state"], "playing");
  // After a frame, Now() already gives the time of the next one, so one frame back is the frame
  // that handled the release.
  EXPECT_NEAR(lines[0]["t"].get<double>(), t.engine.Now() - t.engine.FrameSeconds(), 1e-3) << "heard on the release";
  RunTo(t.engine, t.engine.Now() + 1.0);
  EXPECT_EQ(Effects(), (std::vector<std::string>{"Canvas/Balloon sfx_pop playing", "Canvas/Balloon sfx_pop ended"}));
}

// The Balloon keeps its TapSound, so only the lock can silence it. An empty list also rules out
// sfx_tap: a touch on a button must not count as a tap on nothing.
TEST_F(SoundEffectsTest, ALockedButtonAndAPlainButtonAreSilent) {
  t.Get<Button>("Canvas/Balloon").SetInteractable(false);
  t.engine.Trace().Clear();
  Tap("Canvas/Balloon");
  Tap("Canvas/Plain");
  EXPECT_TRUE(Effects().empty());
}

TEST_F(SoundEffectsTest, ATapOnNothingInteractiveTicksAndADragDoesNot) {
  t.engine.Trace().Clear();
  Tap("Canvas/Backdrop");
  // The corner point still hits the stretched Backdrop, so this tick is traced under the same
  // source as the first.
  TapAt({5.0f, 5.0f});
  EXPECT_EQ(Effects(), (std::vector<std::string>{"Canvas/Backdrop sfx_tap playing", "Canvas/Backdrop sfx_tap playing"}));
  t.engine.Trace().Clear();
  // The pointer travels 195 units between press and release, all within one frame, and one tick is
  // still expected.
  t.engine.Events().Queue({PointerAction::Down, {5.0f, 5.0f}});
  t.engine.Events().Queue({PointerAction::Move, {200.0f, 5.0f}});
  t.engine.Events().Queue({PointerAction::Up, {200.0f, 5.0f}});
  t.engine.Frame();
  EXPECT_EQ(Effects(), (std::vector<std::string>{"Canvas/Backdrop sfx_tap playing"}))
      << "no drag handler took it, so the gesture is a tap on nothing";
}

TEST_F(SoundEffectsTest, APanelPlaysItsJingleEachTimeItIsShownAndNotWhileHidden) {
  // The trace has not been cleared since the scene loaded, so this covers loading and the first
  // frame as well.
  EXPECT_TRUE(Effects().empty());
  t.Obj("Canvas/Win").Show();
  t.Obj("Canvas/Win").Hide();
  t.Obj("Canvas/Win").Show();
  // No frame runs between these calls, so both lines come from Show itself, and Hide adds none.
  EXPECT_EQ(Effects(), (std::vector<std::string>{"Canvas/Win sfx_win playing", "Canvas/Win sfx_win playing"}));
}

TEST_F(SoundEffectsTest, SwitchedOffEffectsAreNeitherHeardNorTracedAndTheVolumeIsTheSetting) {
  SoundEffects& effects = SoundEffects::Of(t.engine);
  effects.SetEnabled(false);
  Tap("Canvas/Balloon");
  Tap("Canvas/Backdrop");
  EXPECT_TRUE(Effects().empty());
  effects.SetEnabled(true);
  // 0.25 is exact in both float and double, which allows the exact comparisons below.
  effects.SetVolume(0.25f);
  t.engine.Trace().Clear();
  Tap("Canvas/Balloon");
  const auto lines = t.engine.Trace().Of("audio");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0]["volume"].get<double>(), 0.25);
  bool heard = false;
  for (const auto& [voice, volume] : output.volumes)
    if (output.clips[voice] == "sfx_pop") heard = volume == 0.25f;
  EXPECT_TRUE(heard);
}

TEST_F(SoundEffectsTest, TheMusicBusGainScalesTheMusicOnTheDeviceOnlyAndKeepsItsTrace) {
  AudioMixer& mixer = AudioMixer::Of(t.engine);
  const Voice* music = mixer.Find("Music");
  ASSERT_NE(music, nullptr);
  uint32_t musicVoice = 0;
  // The device knows voices by id but Find gives a pointer, so the id is found by comparing
  // addresses. The loop must bind by reference, as the address of a copy would not match.
  for (const auto& [id, v] : mixer.Voices())
    if (&v == music) musicVoice = id;
  EXPECT_FLOAT_EQ(output.volumes[musicVoice], 0.6f);
  t.engine.Trace().Clear();
  mixer.SetBusGain(Bus::Music, 0.5f);
  // The device gets source volume times bus gain: 0.6 × 0.5 = 0.3.
  EXPECT_FLOAT_EQ(output.volumes[musicVoice], 0.3f);
  EXPECT_TRUE(t.engine.Trace().Of("audio").empty()) << "the source's volume is unchanged";
  t.Get<AudioSource>("Music").SetVolume(1.0f);
  // A later volume change keeps the standing gain: 1.0 × 0.5 = 0.5.
  EXPECT_FLOAT_EQ(output.volumes[musicVoice], 0.5f);
  Tap("Canvas/Balloon");
  int effects = 0;
  for (const auto& [voice, volume] : output.volumes) {
    if (output.clips[voice] != "sfx_pop") continue;
    EXPECT_FLOAT_EQ(volume, 1.0f) << "effects are on their own bus";
    ++effects;
  }
  // Without this count the loop would also pass if no pop voice had reached the device.
  EXPECT_EQ(effects, 1);
}

TEST(SoundEffects, ATransposedKeyKeepsItsNameAndSoundsHigher) {
  TestEngine t;
  SoundEffects& effects = SoundEffects::Of(t.engine);
  const AudioClip key = t.engine.Assets().GetClip("sfx_key");
  const AudioClip high = effects.Transposed(key, 7);
  EXPECT_EQ(effects.Transposed(key, 0), key);
  EXPECT_EQ(effects.Transposed(key, 7), high) << "made once";
  EXPECT_EQ(high->name, "sfx_key");
  const std::vector<int16_t> low = RenderClip(*key, 44100);
  const std::vector<int16_t> up = RenderClip(*high, 44100);
  // Equal lengths let the raw crossing counts be compared without dividing by time.
  ASSERT_EQ(low.size(), up.size());
  // A higher pitch crosses zero more often.
  auto crossings = [](const std::vector<int16_t>& s) {
    int n = 0;
    // Samples of the two channels alternate, so i - 2 is the previous sample of the same channel.
    // Zero counts as positive.
    for (size_t i = 2; i < s.size(); i += 2) n += (s[i - 2] < 0) != (s[i] < 0);
    return n;
  };
  // The product is taken before the integer division, so 105 crossings give a bound of 136, not
  // 105.
  EXPECT_GT(crossings(up), crossings(low) * 13 / 10);
}

TEST(SoundEffects, AGameWithoutTheClipStaysSilent) {
  EngineOptions o;
  o.assetsDir = std::string(TINYBAND_TEST_FIXTURES) + "/assets";
  TestEngine t(o);
  SoundEffects::Of(t.engine).Play("sfx_tap", "screen");
  // A missing clip is no error here: no voice starts and nothing is logged.
  EXPECT_TRUE(AudioMixer::Of(t.engine).Voices().empty());
  EXPECT_TRUE(t.engine.Log().Lines().empty());
}

}  // namespace
}  // namespace tb::testing
