/*
 * Drives RunLoop one Step at a time and checks how many engine frames each step runs, what ends
 * the run and what the loop connects while it exists. ClockedBackend lets the test move the clock
 * by hand and records the loop's calls, so no real time has to pass. With realTime off, or with
 * the plain Backend, a step runs one frame whatever the clock says. The last tests look backends
 * up by name and pull samples from the silent audio output.
 */
#include "platform/run_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/backend.h"
#include "platform/media/mixer.h"
#include "test_support.h"

namespace tb::testing {
namespace {

using ::testing::ElementsAre;

// A real-time backend whose clock the test sets; it records what the loop asked of it.
class ClockedBackend : public Backend {
 public:
  bool RealTime() const override { return realTime; }
  double Now() override { return clock; }
  // Returns at once instead of sleeping; the request is kept for the test to inspect.
  void Idle(double seconds, bool presented) override { idles.push_back({seconds, presented}); }
  void PollInput() override { ++polls; }
  void Present() override { ++presents; }
  AudioOutput* Audio() override { return audio; }
  bool QuitRequested() const override { return quit; }

  bool realTime = true;
  // Starts away from zero, so a loop that took the first reading for elapsed time would run frames
  // in its first step.
  double clock = 100.0;
  int polls = 0;
  int presents = 0;
  bool quit = false;
  AudioOutput* audio = nullptr;
  struct Idled {
    double seconds;
    bool presented;
  };
  std::vector<Idled> idles;
};

TEST(RunLoop, AHeadlessBackendRunsOneFrameAStepUntilTheStopTime) {
  TestEngine t;
  Backend headless;
  RunLoop loop(t.engine, headless);
  loop.stopAt = 0.5;
  int steps = 0;
  while (loop.Step()) ++steps;
  // At 1/60 s a frame, 0.5 s is 30 frames. The step that runs the last of them returns false, so
  // it is not counted here although the frame index reaches 30.
  EXPECT_EQ(steps, 29) << "the 30th frame reaches the stop time and ends the run";
  EXPECT_EQ(t.engine.FrameIndex(), 30u);
  EXPECT_TRUE(loop.Over());
  EXPECT_FALSE(loop.Step()) << "an ended run stays ended";
  EXPECT_EQ(t.engine.FrameIndex(), 30u);
}

TEST(RunLoop, ARealTimeBackendRunsTheFramesThatRealTimeAsksFor) {
  TestEngine t;
  ClockedBackend b;
  RunLoop loop(t.engine, b);
  const double dt = t.engine.FrameSeconds();
  // `wait` is added to the clock before the step; `framesAfter` is the total since the start, not
  // the frames of that step.
  struct Case {
    double wait;
    uint64_t framesAfter;
    const char* what;
  };
  // The first step starts the clock; later ones run the whole frames that passed, keeping the
  // remainder, and a stall runs a few frames and forgets the rest.
  const Case cases[] = {
      {0.0, 0, "the first step only starts the clock"},
      {dt * 0.5, 0, "half a frame is not yet a frame"},
      {dt * 0.6, 1, "the two halves make one frame"},
      {dt * 2.0, 3, "two frames' time runs two frames"},
      {10.0, 7, "a stall of ten seconds runs only four"},
      {dt * 0.5, 7, "and leaves no backlog behind"},
  };
  // In frame lengths: 0.5 + 0.6 = 1.1 runs one and keeps 0.1; adding 2.0 gives 2.1 and runs two,
  // total 3; the stall runs four, total 7. The last 0.5 runs nothing because the stall's remainder
  // was dropped.
  for (const Case& c : cases) {
    b.clock += c.wait;
    ASSERT_TRUE(loop.Step());
    EXPECT_EQ(t.engine.FrameIndex(), c.framesAfter) << c.what;
  }
  EXPECT_EQ(b.polls, 7) << "input is read in every frame";
  EXPECT_EQ(b.presents, 7) << "and every frame is drawn";
  // Each step idles exactly once, also the steps that ran frames, so the index of an idle is the
  // index of its case.
  ASSERT_EQ(b.idles.size(), std::size(cases));
  EXPECT_FALSE(b.idles[0].presented);
  EXPECT_TRUE(b.idles[2].presented);
  EXPECT_NEAR(b.idles[1].seconds, dt * 0.5, 1e-9) << "a step that ran nothing idles the rest of the frame";
}

TEST(RunLoop, TheRunEndsWhenThePlayerQuitsOrTheScriptStopsAndPreferencesAreFlushed) {
  TempDir dir("runloop");
  EngineOptions o;
  o.dataDir = dir.path;
  TestEngine t(o);
  ClockedBackend b;
  b.realTime = false;
  RunLoop loop(t.engine, b);
  int framesBefore = 0;
  loop.beforeFrame = [&] { return ++framesBefore < 3; };
  t.engine.Prefs().SetInt("Key", 4);
  EXPECT_TRUE(loop.Step());
  t.engine.Prefs().SetInt("Key", 5);
  EXPECT_TRUE(loop.Step());
  // No frame follows this change, so only the flush at the end of the run can clear the dirty
  // state.
  t.engine.Prefs().SetInt("Key", 6);
  EXPECT_FALSE(loop.Step()) << "the third call of the script's hook stops the run";
  EXPECT_EQ(t.engine.FrameIndex(), 2u) << "and its frame is not run";
  EXPECT_FALSE(t.engine.Prefs().Dirty()) << "the run's end flushes the preferences";

  TestEngine other;
  ClockedBackend quitting;
  quitting.realTime = false;
  RunLoop second(other.engine, quitting);
  EXPECT_TRUE(second.Step());
  quitting.quit = true;
  EXPECT_FALSE(second.Step());
  // The quit request is seen before the step runs a frame, so the count stays at 1.
  EXPECT_EQ(other.engine.FrameIndex(), 1u);
}

TEST(RunLoop, ConnectsTheBackendsInputDrawingAndSoundForItsLife) {
  TestEngine t;
  ClockedBackend b;
  NullAudioOutput sound;
  b.audio = &sound;
  {
    // Scoped so that the loop is destroyed while engine, backend and sound still exist; the checks
    // after the block see what its destructor disconnected.
    RunLoop loop(t.engine, b);
    EXPECT_EQ(t.engine.GetBackend(), &b);
    EXPECT_EQ(AudioMixer::Of(t.engine).Output(), &sound);
  }
  EXPECT_EQ(t.engine.GetBackend(), nullptr);
  EXPECT_EQ(AudioMixer::Of(t.engine).Output(), nullptr);

  TestEngine silent;
  Backend headless;
  RunLoop loop(silent.engine, headless);
  EXPECT_EQ(silent.engine.FindService<AudioMixer>(), nullptr) << "a backend without sound adds no mixer";
}

TEST(Backends, AreFoundByNameAndAnUnknownNameFindsNone) {
  EXPECT_NE(MakeBackend("headless"), nullptr);
  EXPECT_EQ(MakeBackend("teapot"), nullptr);
#ifdef TINYBAND_HAS_SDL
  EXPECT_NE(MakeBackend("window"), nullptr);
  EXPECT_NE(MakeBackend("offscreen"), nullptr);
#endif
}

TEST(NullAudio, IsSilentAndPlaysAMixCallbackOnlyWhenPulled) {
  NullAudioOutput out(48000);
  EXPECT_EQ(out.SampleRate(), 48000);
  // Two stereo frames are four interleaved samples.
  EXPECT_THAT(out.Pull(2), ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));
  int asked = 0;
  ASSERT_TRUE(out.SetMixCallback([&](float* stereo, int frames) {
    asked += frames;
    for (int i = 0; i < frames; ++i) {
      stereo[2 * i] = 0.25f;
      stereo[2 * i + 1] = -0.25f;
    }
  }));
  EXPECT_THAT(out.Pull(2), ElementsAre(0.25f, -0.25f, 0.25f, -0.25f));
  // Exactly the two frames pulled: installing the callback did not call it.
  EXPECT_EQ(asked, 2);
  // A null callback is accepted and brings silence back.
  out.SetMixCallback(nullptr);
  EXPECT_THAT(out.Pull(1), ElementsAre(0.0f, 0.0f));
}

}  // namespace
}  // namespace tb::testing
