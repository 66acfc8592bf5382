/*
 * Checks how AudioSource components start, change and end voices in the engine's AudioMixer. Tests
 * act on a source, or on the object that carries it, and look at the result in up to three places:
 * the voices the mixer holds, the "audio" lines in the engine's trace, and the calls that reach an
 * AudioOutput set on the mixer. The fixture loads kScene, in which Music plays from the load on
 * and Quiet waits for Play().
 */
#include "platform/media/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "media_test_support.h"
#include "platform/media/mixer.h"
#include "test_support.h"

namespace tb {
namespace {

// Neither source sets `loop`; the test of the wrapping position relies on looping being the
// default. Music takes voice 1 during the load, so Quiet gets 2 when it first plays.
constexpr const char* kScene = R"({"objects": [
  {"name": "Stage", "children": [
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "demo_kick"}]},
    {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "demo_hihat", "playOnAwake": false}]}
  ]}
]})";

// Writes each call down as text, so that order, voice and arguments are compared in one go.
// std::to_string gives a float six decimals: volume 1 reads "1.000000".
struct RecordingOutput : AudioOutput {
  std::vector<std::string> calls;
  void Start(uint32_t voice, const AudioClip& clip, bool loop, float volume) override {
    calls.push_back("start " + std::to_string(voice) + " " + clip->name + (loop ? " loop " : " once ") +
                    std::to_string(volume));
  }
  void Stop(uint32_t voice) override { calls.push_back("stop " + std::to_string(voice)); }
  void SetVolume(uint32_t voice, float volume) override {
    calls.push_back("volume " + std::to_string(voice) + " " + std::to_string(volume));
  }
};

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() { t.Load("Audio", kScene); }
  AudioMixer& Mixer() { return AudioMixer::Of(t.engine); }
  AudioSource& Music() { return t.Get<AudioSource>("Stage/Music"); }
  std::vector<nlohmann::json> AudioLines() { return t.engine.Trace().Of("audio"); }
  testing::TestEngine t;
};

}  // namespace

TEST_F(AudioSourceTest, EnablingStartsTheClipFromItsBeginning) {
  const Voice* v = Mixer().Find("Stage/Music");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->clip->name, "demo_kick");
  EXPECT_DOUBLE_EQ(v->startedAt, 0.0);

  testing::RunTo(t.engine, 1.0);
  t.Obj("Stage").Hide();
  testing::RunTo(t.engine, 1.5);
  t.Obj("Stage").Show();
  // Looked up again because hiding took the earlier voice out of the mixer; the old pointer must
  // not be used any more.
  v = Mixer().Find("Stage/Music");
  ASSERT_NE(v, nullptr);
  EXPECT_DOUBLE_EQ(v->startedAt, t.engine.Now());
  EXPECT_DOUBLE_EQ(Music().StartedAt(), t.engine.Now());
  // Rules out a clock that stood still, for which the checks above would also hold with the first
  // start time, 0.
  EXPECT_GT(t.engine.Now(), 1.0);
}

TEST_F(AudioSourceTest, ASourceWithoutPlayOnAwakeWaitsForPlay) {
  EXPECT_EQ(Mixer().Find("Stage/Quiet"), nullptr);
  t.Get<AudioSource>("Stage/Quiet").Play();
  EXPECT_NE(Mixer().Find("Stage/Quiet"), nullptr);
}

TEST_F(AudioSourceTest, HidingTheObjectOrSwitchingTheSourceOffSilencesIt) {
  Music().SetEnabled(false);
  EXPECT_EQ(Mixer().Find("Stage/Music"), nullptr);
  EXPECT_FALSE(Music().IsPlaying());
  Music().SetEnabled(true);
  EXPECT_TRUE(Music().IsPlaying());
  t.Obj("Stage").Hide();
  EXPECT_TRUE(Mixer().Voices().empty());
  // An inactive source stays silent when asked to play.
  Music().Play();
  EXPECT_TRUE(Mixer().Voices().empty());
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginningWithOneVoice) {
  testing::RunTo(t.engine, 1.25);
  // Drops the line written by the load, so that only the restart is counted below.
  t.engine.Trace().Clear();
  Music().Play();
  ASSERT_EQ(Mixer().Voices().size(), 1u);
  const auto& [id, voice] = *Mixer().Voices().begin();
  EXPECT_DOUBLE_EQ(voice.startedAt, t.engine.Now());
  EXPECT_DOUBLE_EQ(Mixer().Position(id), 0.0);
  const auto lines = AudioLines();
  // A restart writes a single "playing" line, with no "stopped" for the voice it replaces.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["state"], "playing");
}

TEST_F(AudioSourceTest, LoopingVoicePositionWrapsAtTheClipsLength) {
  const uint32_t id = Mixer().Voices().begin()->first;
  testing::RunTo(t.engine, 3.0);
  // Music started at 0, so at 3.0 it has 2.4 seconds of whole passes behind it and stands at about
  // 0.6.
  EXPECT_NEAR(Mixer().Position(id), t.engine.Now() - 2.4, 1e-9);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndReachesTheVoiceAndTheTrace) {
  struct Case {
    float set;
    float expected;
  };
  // NaN is a case of its own: it compares false with every bound, so a clamp built on plain
  // comparisons could let it through. It has to come out as 0.
  const Case cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const Case& c : cases) {
    Music().SetVolume(c.set);
    EXPECT_FLOAT_EQ(Music().Volume(), c.expected) << c.set;
    EXPECT_FLOAT_EQ(Mixer().Find("Stage/Music")->volume, c.expected) << c.set;
  }
  const auto lines = AudioLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["audio"], "Stage/Music");
  EXPECT_EQ(lines.back()["state"], "playing");
  EXPECT_EQ(lines.back()["clip"], "demo_kick");
  // The last case was the NaN one, which was clamped to 0.
  EXPECT_EQ(lines.back()["volume"], 0.0);
  // The volume a later play starts with is the one last set.
  Music().SetVolume(0.3f);
  Music().Play();
  EXPECT_FLOAT_EQ(Mixer().Find("Stage/Music")->volume, 0.3f);
  // 0.3f widened to double is about 0.3000000119, so this exact match needs the trace to round its
  // numbers.
  EXPECT_EQ(AudioLines().back()["volume"], 0.3);
}

TEST_F(AudioSourceTest, VolumeOfASilentSourceIsTracedAsStopped) {
  t.engine.Trace().Clear();
  t.Get<AudioSource>("Stage/Quiet").SetVolume(0.75f);
  const auto lines = AudioLines();
  ASSERT_EQ(lines.size(), 1u);
  // Compares the whole line, so a missing or an additional key fails as well. The time is 0
  // because no frame has run.
  EXPECT_EQ(lines[0], (nlohmann::json{{"t", 0.0}, {"audio", "Stage/Quiet"}, {"state", "stopped"}, {"clip", "demo_hihat"}, {"volume", 0.75}}));
}

TEST_F(AudioSourceTest, EveryChangeIsTracedWithPathStateClipAndVolume) {
  t.engine.Trace().Clear();
  testing::RunTo(t.engine, 0.5);
  t.Obj("Stage/Music").Hide();
  t.Obj("Stage/Music").Show();
  const auto lines = AudioLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) {
    EXPECT_EQ(l["audio"], "Stage/Music");
    EXPECT_EQ(l["clip"], "demo_kick");
    EXPECT_EQ(l["volume"], 1.0);
    // Hide and Show follow each other without a frame between them, so both lines carry the same
    // time.
    EXPECT_NEAR(l["t"].get<double>(), t.engine.Now(), 1e-3);
  }
  EXPECT_EQ(lines[0]["state"], "stopped");
  EXPECT_EQ(lines[1]["state"], "playing");
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourcesObjectStopsItsVoice) {
  RecordingOutput out;
  Mixer().SetOutput(&out);
  const uint32_t id = Mixer().Voices().begin()->first;
  t.engine.Destroy(t.Obj("Stage/Music"));
  t.engine.Frame();
  EXPECT_TRUE(Mixer().Voices().empty());
  // Exactly one stop: the frame that follows Destroy must not send a second.
  EXPECT_EQ(out.calls, std::vector<std::string>{"stop " + std::to_string(id)});
  EXPECT_EQ(AudioLines().back()["state"], "stopped");
  // The output lives on this test's stack while the mixer goes on until the fixture's engine is
  // destroyed, so it is detached first.
  Mixer().SetOutput(nullptr);
}

TEST_F(AudioSourceTest, ChangesAreForwardedToTheOutput) {
  RecordingOutput out;
  Mixer().SetOutput(&out);
  AudioSource& quiet = t.Get<AudioSource>("Stage/Quiet");
  // Set before Play(), which passes it to the output with the start call.
  quiet.loop = false;
  quiet.Play();
  quiet.SetVolume(0.5f);
  quiet.Stop();
  // Music began before the output was set, and its start is not sent again.
  EXPECT_EQ(out.calls, (std::vector<std::string>{"start 2 demo_hihat once 1.000000", "volume 2 0.500000", "stop 2"}));
  Mixer().SetOutput(nullptr);
}

TEST_F(AudioSourceTest, AOneShotClipEndsWhenItHasPlayedThrough) {
  t.engine.Assets().DefineClip("blip", 0.5);
  SceneObject& o = t.Obj("Stage").CreateChild("Blip");
  AudioSource& blip = o.AddComponent<AudioSource>();
  blip.clip = t.engine.Assets().GetClip("blip");
  blip.loop = false;
  blip.Play();
  testing::RunTo(t.engine, 0.49);
  EXPECT_TRUE(blip.IsPlaying());
  testing::RunTo(t.engine, 0.5);
  // The end counts as played through: at exactly 0.5 of a 0.5 second clip the voice is gone.
  EXPECT_FALSE(blip.IsPlaying());
  EXPECT_EQ(Mixer().Find("Stage/Blip"), nullptr);
  // A clip that runs out is traced as "ended", unlike one that is silenced, which is "stopped".
  EXPECT_EQ(AudioLines().back()["state"], "ended");
  EXPECT_DOUBLE_EQ(AudioLines().back()["t"].get<double>(), 0.5);
}

TEST(AudioMixerProcess, ANewEngineStartsWithNoVoices) {
  {
    testing::TestEngine first;
    first.Load("Audio", kScene);
    EXPECT_EQ(AudioMixer::Of(first.engine).Voices().size(), 1u);
  }
  testing::TestEngine second;
  // No scene is loaded here, so a voice could only be left over from the first engine.
  EXPECT_TRUE(AudioMixer::Of(second.engine).Voices().empty());
}

}  // namespace tb
