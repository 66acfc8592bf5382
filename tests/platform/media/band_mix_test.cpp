// The band as a listener hears it: the samples the headless device renders, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/headless/virtual_audio_device.h"
#include "platform/media/audio_renderer.h"
#include "platform/media/audio_source.h"
#include "platform/media/mixer.h"
#include "test_support.h"

namespace tb {
namespace {

// Every source starts disabled, so a test decides when each one joins. Kick and Pluck are band
// loops; Menu is not.
constexpr const char* kStage = R"({"objects": [{"name": "Stage", "children": [
  {"name": "Kick", "components": [{"type": "AudioSource", "clip": "demo_kick", "band": true, "enabled": false}]},
  {"name": "Pluck", "components": [{"type": "AudioSource", "clip": "demo_pluck", "band": true, "enabled": false}]},
  {"name": "Menu", "components": [{"type": "AudioSource", "clip": "demo_ooh", "enabled": false}]}
]}]})";

// Length of a gain ramp in frames. Samples within a ramp differ from the steady signal, so
// comparisons begin this long after a change.
constexpr int64_t kFade = AudioRenderer::kFadeFrames;

// A scene heard through the headless device; every rendered sample is kept.
struct Heard {
  explicit Heard(const char* scene = kStage) {
    // The device has to exist before the scene loads: clips are rendered into the bank at the load
    // only when something listens. The callback gets n stereo frames, hence 2 * n samples.
    device = std::make_unique<VirtualAudioDevice>(
        t.engine, [this](const int16_t* s, int n) { samples.insert(samples.end(), s, s + 2 * n); });
    t.Load("Band", scene);
  }
  // Runs frames until the game clock reaches `seconds`; later changes take effect there.
  void RunTo(double seconds) {
    // The tolerance keeps rounding in the clock from costing one frame too many. The game clock
    // stands during a pause, so on a paused engine this loop would not end.
    while (t.engine.FrameTime() < seconds - 1e-9) {
      t.engine.Frame();
      device->Pump();
    }
  }
  void Enable(const char* name, bool on) { t.Get<AudioSource>(std::string("Stage/") + name).SetEnabled(on); }
  void EnableKickAndPluck() {
    Enable("Kick", true);
    Enable("Pluck", true);
  }
  // Left and right samples alternate, two to a frame.
  int64_t Frames() const { return static_cast<int64_t>(samples.size() / 2); }
  // Rounds because a product of seconds and rate can land just below the whole number that is
  // meant.
  static int64_t FrameAt(double seconds) { return std::llround(seconds * kOutputRate); }
  // The output frame at which a change made now takes effect.
  int64_t Now() const { return FrameAt(t.engine.WallTime()); }

  // The order matters: members are destroyed from the last to the first, so the device goes while
  // the engine it uses and the vector its callback fills still exist.
  testing::TestEngine t;
  std::vector<int16_t> samples;
  std::unique_ptr<VirtualAudioDevice> device;
};

// The first frame from `from` at which the two renderings differ, or -1.
int64_t FirstDifference(const Heard& a, const Heard& b, int64_t from) {
  // Only the length both have is compared, so -1 says nothing about a missing tail; where that
  // matters, Frames() is compared too.
  const int64_t end = std::min(a.Frames(), b.Frames());
  for (int64_t f = from; f < end; ++f)
    if (a.samples[2 * f] != b.samples[2 * f] || a.samples[2 * f + 1] != b.samples[2 * f + 1]) return f;
  return -1;
}

// Covers both channels of the frames from `from` up to but not including `to`. A range past the
// end is cut, and an empty one gives 0, the same as silence.
int PeakOf(const std::vector<int16_t>& s, int64_t from, int64_t to) {
  int peak = 0;
  for (int64_t i = 2 * from; i < 2 * to && i < static_cast<int64_t>(s.size()); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(s[static_cast<size_t>(i)])));
  return peak;
}

}  // namespace

TEST(BandMix, LoopsDroppedAtOddTimesPlayWhatTheyWouldHaveFromTheBandsStart) {
  Heard together;
  together.EnableKickAndPluck();
  together.RunTo(3.0);

  Heard late;
  late.RunTo(0.55);
  late.Enable("Kick", true);
  late.RunTo(1.37);
  const int64_t joined = late.Now();
  late.Enable("Pluck", true);
  late.RunTo(3.0);

  ASSERT_EQ(together.Frames(), Heard::FrameAt(3.0));
  ASSERT_EQ(late.Frames(), together.Frames());
  // Two silent runs would be equal as well, so this makes sure that there is something to compare.
  EXPECT_GT(PeakOf(late.samples, Heard::FrameAt(1.5), Heard::FrameAt(3.0)), 1000) << "the band is not heard";
  // The pluck joined 1.37 seconds in, yet once faded in it stands where it would have been had it
  // started with the band.
  EXPECT_EQ(FirstDifference(together, late, joined + kFade), -1);
  // Before it joins, the late run really lacks the pluck.
  EXPECT_NE(FirstDifference(together, late, Heard::FrameAt(0.6)), -1);
}

TEST(BandMix, MuteThenUnmuteGivesTheSamplesOfNeverMuted) {
  Heard kept;
  kept.Enable("Pluck", true);
  kept.RunTo(2.5);

  Heard muted;
  muted.Enable("Pluck", true);
  muted.RunTo(0.8);
  const int64_t mutedAt = muted.Now();
  muted.Enable("Pluck", false);
  muted.RunTo(1.3);
  const int64_t unmutedAt = muted.Now();
  muted.Enable("Pluck", true);
  muted.RunTo(2.5);

  // An exact match: the runs part at the very frame of the mute, neither earlier nor later.
  EXPECT_EQ(FirstDifference(kept, muted, 0), mutedAt) << "the mute must change nothing before it";
  EXPECT_EQ(PeakOf(muted.samples, mutedAt + kFade, unmutedAt), 0);
  // The loop's position went on while it was muted; resuming where it fell silent would leave it
  // half a second behind.
  EXPECT_EQ(FirstDifference(kept, muted, unmutedAt + kFade), -1);
}

TEST(BandMix, AClipThatIsNoBandLoopStartsFromItsOwnBeginning) {
  Heard early;
  early.Enable("Menu", true);
  early.RunTo(1.0);
  Heard late;
  late.RunTo(0.5);
  // Frame f of the early run belongs at f + offset in the late one. Its 1.6 seconds leave room for
  // 0.5 plus the 1.0 compared.
  const int64_t offset = late.Now();
  late.Enable("Menu", true);
  late.RunTo(1.6);
  for (int64_t f = 0; f < Heard::FrameAt(1.0); ++f)
    ASSERT_EQ(early.samples[2 * f], late.samples[2 * (f + offset)]) << "frame " << f;
}

TEST(BandMix, AFullScreenAdSilencesTheMixAndHoldsTheBandClock) {
  Heard plain;
  plain.EnableKickAndPluck();
  plain.RunTo(2.0);

  Heard held;
  held.EnableKickAndPluck();
  held.RunTo(0.9);
  const int64_t pausedAt = held.Now();
  held.t.engine.SetPaused(true);
  // Frames are run by hand since RunTo waits for a clock that now stands. Sixty of them take the
  // one second of wall time added below.
  for (int i = 0; i < 60; ++i) {
    held.t.engine.Frame();
    held.device->Pump();
  }
  held.t.engine.SetPaused(false);
  held.RunTo(2.0);

  // The band clock runs on for kFade frames after the pause and then stands until the resume at
  // pausedAt + second. What the plain run plays at frame f is therefore heard at f - kFade +
  // second in the held one.
  const int64_t second = Heard::FrameAt(1.0);
  ASSERT_EQ(held.Frames(), plain.Frames() + second) << "the file follows the wall clock";
  EXPECT_EQ(FirstDifference(plain, held, 0), pausedAt);
  EXPECT_EQ(PeakOf(held.samples, pausedAt + kFade, pausedAt + second), 0);
  // After the ad the band goes on from where it stood (the clock ran only through the fade-out).
  for (int64_t f = Heard::FrameAt(1.2); f < plain.Frames() - kFade; ++f)
    ASSERT_EQ(plain.samples[2 * f], held.samples[2 * (f - kFade + second)]) << "frame " << f;
}

TEST(BandMix, EveryClipOfASceneIsRenderedWhenItLoadsAndNoneWithoutAListener) {
  Heard heard;
  PatternBank& bank = AudioMixer::Of(heard.t.engine).Bank();
  EXPECT_TRUE(bank.Has("demo_kick"));
  EXPECT_TRUE(bank.Has("demo_pluck"));
  EXPECT_TRUE(bank.Has("demo_ooh"));

  testing::TestEngine silent;
  silent.Load("Band", kStage);
  // This engine has no device, so even a source that is switched on gets no samples rendered.
  silent.Get<AudioSource>("Stage/Kick").SetEnabled(true);
  EXPECT_EQ(AudioMixer::Of(silent.engine).Bank().Size(), 0u);
}

// ---- the renderer on its own, with plain signals whose every step can be judged ----

namespace {

ClipSamples Constant(float value, int64_t frames) {
  ClipSamples c;
  c.samples.assign(static_cast<size_t>(2 * frames), value);
  return c;
}

// Holds +amplitude for period / 2 frames, then -amplitude for as long: with period 100, frames 0
// to 49 are high and 50 to 99 low. The period must be at least 2, or the division is by zero.
ClipSamples Square(float amplitude, int period, int64_t frames) {
  ClipSamples c;
  for (int64_t f = 0; f < frames; ++f) {
    const float v = (f / (period / 2)) % 2 ? -amplitude : amplitude;
    c.samples.push_back(v);
    c.samples.push_back(v);
  }
  return c;
}

AudioCommand Change(AudioCommand::Kind kind, uint32_t voice, int64_t at, float volume = 0.0f) {
  AudioCommand c;
  c.kind = kind;
  c.voice = voice;
  c.at = at;
  c.volume = volume;
  return c;
}

// Keeps the address of `clip`, so the clip must outlive the rendering; a temporary must not be
// passed. `loop` stays at its default, and a one-shot changes it on the returned command.
AudioCommand StartOf(uint32_t voice, const ClipSamples& clip, bool band, int64_t at, float volume = 1.0f) {
  AudioCommand c = Change(AudioCommand::Kind::Start, voice, at, volume);
  c.clip = &clip;
  c.band = band;
  return c;
}

// Renders block by block, the last one cut to what is left, and returns the left channel. The
// renderer keeps its state, so a second call goes on where the first ended.
std::vector<float> RenderLeft(AudioRenderer& r, int frames, int block = 256) {
  std::vector<float> out(static_cast<size_t>(2 * frames));
  for (int done = 0; done < frames; done += block) r.Render(out.data() + 2 * done, std::min(block, frames - done));
  std::vector<float> left;
  for (int i = 0; i < frames; ++i) left.push_back(out[static_cast<size_t>(2 * i)]);
  return left;
}

}  // namespace

TEST(AudioRendererRamps, JoinsStopsVolumeChangesAndPausesHaveNoClick) {
  const ClipSamples dc = Constant(0.5f, 20000);
  struct Case {
    const char* what;
    bool band;
    std::vector<AudioCommand> after;  // at frame 3000
  };
  const Case cases[] = {
      {"band join", true, {}},
      {"stop of a band loop", true, {Change(AudioCommand::Kind::Stop, 1, 3000)}},
      {"stop of a clip", false, {Change(AudioCommand::Kind::Stop, 1, 3000)}},
      {"volume change", false, {Change(AudioCommand::Kind::Volume, 1, 3000, 0.2f)}},
      {"pause", false, {Change(AudioCommand::Kind::Pause, 0, 3000)}},
  };
  for (const Case& c : cases) {
    AudioRenderer r;
    // The band loop joins at 1000, where the search for steps below begins, so its fade-in is
    // judged; a plain clip starts at 0, outside that range.
    r.Post(StartOf(1, dc, c.band, c.band ? 1000 : 0));
    for (const AudioCommand& a : c.after) r.Post(a);
    const std::vector<float> left = RenderLeft(r, 6000, 300);
    // Taken between the join and the change at 3000, so it is the full level.
    const float steady = left[2000];
    ASSERT_GT(steady, 0.05f) << c.what;
    float biggest = 0.0f;
    for (size_t i = 1000; i < left.size(); ++i) biggest = std::max(biggest, std::abs(left[i] - left[i - 1]));
    // An even ramp from full level to silence over kFade frames moves by steady / kFade a frame;
    // the 1 percent allows for rounding.
    EXPECT_LE(biggest, steady / static_cast<float>(kFade) * 1.01f) << c.what;
    if (!c.after.empty() && c.after[0].kind != AudioCommand::Kind::Volume) {
      EXPECT_EQ(left[3000 + kFade + 1], 0.0f) << c.what << ": silent once faded";
    }
  }
}

TEST(AudioRendererRamps, APausedRendererIsSilentAndItsBandClockStandsStill) {
  const ClipSamples dc = Constant(0.5f, 20000);
  AudioRenderer r;
  r.Post(StartOf(1, dc, true, 0));
  r.Post(Change(AudioCommand::Kind::Pause, 0, 1000));
  RenderLeft(r, 1000 + kFade);
  const int64_t held = r.Band().Frame();
  // The pause was posted for frame 1000, and the clock ran on through the fade-out before it
  // stopped.
  EXPECT_EQ(held, 1000 + kFade);
  const std::vector<float> quiet = RenderLeft(r, 4000);
  // The signal is positive throughout, so a highest sample of 0 means silence.
  EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), 0.0f);
  EXPECT_EQ(r.Band().Frame(), held);
  // Frame 0 has long passed, so the command takes effect at once and all 500 frames below move the
  // clock.
  r.Post(Change(AudioCommand::Kind::Resume, 0, 0));
  RenderLeft(r, 500);
  EXPECT_EQ(r.Band().Frame(), held + 500);
}

TEST(AudioRendererLimit, FiveFullScaleLoopsNeverReachFullScale) {
  // Five of these in step would add up to five times full scale.
  const ClipSamples loud = Square(1.0f, 100, 44100);
  for (bool band : {true, false}) {
    AudioRenderer r;
    for (uint32_t v = 1; v <= 5; ++v) r.Post(StartOf(v, loud, band, 0));
    std::vector<int16_t> out(2 * 44100);
    r.Render(out.data(), 44100);
    const int peak = PeakOf(out, 0, 44100);
    // The 1 allows for rounding to whole samples.
    EXPECT_LE(peak, static_cast<int>(AudioRenderer::kCeiling * 32767.0f) + 1) << (band ? "band" : "clips");
    EXPECT_GT(peak, 20000) << "the limiter must not silence the mix";
  }
}

TEST(AudioRendererLimit, OneLoopAloneIsNotTouchedByTheLimiter) {
  // Scaled copies of one loop come out scaled by the same factor only when no gain rides them.
  const ClipSamples loop = Square(AudioRenderer::kCeiling, 120, 44100);
  auto render = [&](float volume) {
    AudioRenderer r;
    r.Post(StartOf(1, loop, true, 0, volume));
    return RenderLeft(r, 44100);
  };
  const std::vector<float> full = render(1.0f), half = render(0.5f);
  // A limiter that lowered only the louder run would bring the ratio below 2.
  for (size_t i = kFade; i < full.size(); ++i) ASSERT_FLOAT_EQ(full[i], 2.0f * half[i]) << "frame " << i;
}

// A song played back holds the band; when the device's clock runs ahead of the game's, the song
// plays out before the game lets the band go, and the band must come back at the song's end, not
// after a silence.
TEST(AudioRendererBandHold, TheBandComesBackWhenItsSongHasPlayedOut) {
  const ClipSamples loop = Constant(0.5f, 20000);
  const ClipSamples song = Constant(0.25f, 3000);
  AudioRenderer r;
  r.Post(StartOf(1, loop, true, 0));
  r.Post(Change(AudioCommand::Kind::BandHold, 2, 1000));
  AudioCommand play = StartOf(2, song, false, 1000);
  play.loop = false;
  // The song lasts from 1000 to 4000. Nothing is posted to end the hold, so the band can only
  // return because the song has run out.
  r.Post(play);
  const std::vector<float> left = RenderLeft(r, 8000, 300);
  // Before the hold at 1000, so this is the band's own level, which the end of the test expects
  // again.
  const float band = left[900];
  ASSERT_GT(band, 0.05f);
  EXPECT_FLOAT_EQ(left[2500], 0.25f) << "the song alone";
  // Let go at the end of the span in which the song ended, then faded in.
  EXPECT_FLOAT_EQ(left[4000 + 2 * kFade], band) << "the band once the song has ended";
  EXPECT_FLOAT_EQ(left[7999], band);
}

TEST(AudioRendererTiming, ACommandTakesEffectAtItsOwnFrameInsideABlock) {
  const ClipSamples dc = Constant(0.5f, 20000);
  AudioRenderer r;
  r.Post(StartOf(1, dc, false, 300));
  // One block of 512 frames, so frame 300 falls inside it; commands applied only at block edges
  // would miss it.
  const std::vector<float> left = RenderLeft(r, 512, 512);
  EXPECT_EQ(left[299], 0.0f);
  EXPECT_GT(left[300], 0.0f);
}

}  // namespace tb
