/*
 * Checks that a ColorTween carries an image's colour from its current value to a target and then
 * runs its callback once. A tween is started between frames and moves only when the engine runs
 * them, so the tests start one, call RunTo and read the colour, the callback's records and
 * RunningTweens. Time comes from the engine's clock: inside a callback Now() is the moment the
 * tween ended, which can lie before the time of the frame. The parameterised tests repeat this at
 * several frame lengths.
 */
#include "platform/media/tween.h"

#include <gtest/gtest.h>

#include "media_test_support.h"
#include "platform/ui/image.h"
#include "test_support.h"

namespace tb {
namespace {

constexpr Color kBlack{0, 0, 0, 0};
constexpr Color kWhite{1, 1, 1, 1};

class TweenTest : public ::testing::Test {
 protected:
  explicit TweenTest(EngineOptions options = {}) : t(std::move(options)) {
    // Part starts at 0 in all four channels, so during its first tween each channel is simply the
    // progress times the target.
    t.Load("Tween", R"({"objects": [{"name": "Part", "components": [{"type": "Image", "color": [0, 0, 0, 0]}]},
                                    {"name": "Other", "components": [{"type": "Image"}]}]})");
  }
  Image& Part() { return t.Get<Image>("Part"); }
  testing::TestEngine t;
};

void ExpectColor(const Color& c, float r, float g, float b, float a, const std::string& when) {
  EXPECT_NEAR(c.r, r, 2e-3) << when;
  EXPECT_NEAR(c.g, g, 2e-3) << when;
  EXPECT_NEAR(c.b, b, 2e-3) << when;
  EXPECT_NEAR(c.a, a, 2e-3) << when;
}

}  // namespace

TEST(Ease, QuadraticInOutFollowsItsTwoHalves) {
  struct Case {
    float t;
    float expected;
  };
  // The first half is 2t², so 0.25 gives 0.125; the second is 1 - 2(1 - t)², so 0.75 gives 1 - 2 ×
  // 0.0625 = 0.875. Inputs outside 0 to 1 are held at the ends.
  for (Case c : {Case{0.0f, 0.0f}, Case{0.25f, 0.125f}, Case{0.5f, 0.5f}, Case{0.75f, 0.875f}, Case{1.0f, 1.0f},
                 Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}}) {
    EXPECT_FLOAT_EQ(EaseValue(Ease::QuadraticInOut, c.t), c.expected) << c.t;
  }
  EXPECT_FLOAT_EQ(EaseValue(Ease::Linear, 0.3f), 0.3f);
}

TEST_F(TweenTest, AColourMovesAlongTheEasedCurveInAllFourChannels) {
  ColorTween(Part(), Color{1.0f, 0.5f, 0.2f, 1.0f}, 1.0, Ease::QuadraticInOut);
  for (float at : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    testing::RunTo(t.engine, at);
    const float e = EaseValue(Ease::QuadraticInOut, at);
    ExpectColor(Part().color, e, 0.5f * e, 0.2f * e, e, "at " + std::to_string(at));
  }
  // Exact, not near: the last step has to leave the target colour itself, without rounding error.
  EXPECT_EQ(Part().color, (Color{1.0f, 0.5f, 0.2f, 1.0f}));
}

TEST_F(TweenTest, StartsFromTheImagesCurrentColour) {
  Part().SetColor({0.2f, 0.4f, 0.6f, 0.8f});
  ColorTween(Part(), kWhite, 1.0, Ease::Linear);
  testing::RunTo(t.engine, 0.5);
  // Red, for example, is half way from 0.2 to 1, which is 0.6.
  ExpectColor(Part().color, 0.6f, 0.7f, 0.8f, 0.9f, "half way");
}

TEST_F(TweenTest, TheCompletionCallbackRunsOnceAtExactlyTheEnd) {
  int calls = 0;
  double calledAt = -1.0;
  uint64_t frame = 0;
  ColorTween(Part(), kWhite, 0.5, Ease::QuadraticInOut, [&] {
    ++calls;
    calledAt = t.engine.Now();
    frame = t.engine.FrameIndex();
  });
  EXPECT_EQ(RunningTweens(), 1u);
  // The last frame run here is number 29, at about 0.483 s.
  testing::RunTo(t.engine, 0.49);
  EXPECT_EQ(calls, 0);
  testing::RunTo(t.engine, 3.0);
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(calledAt, 0.5);
  EXPECT_EQ(frame, 30u);
  EXPECT_EQ(RunningTweens(), 0u);
  EXPECT_EQ(Part().color, kWhite);
}

class TweenFrameRate : public TweenTest, public ::testing::WithParamInterface<double> {
 protected:
  TweenFrameRate() : TweenTest(Options()) {}
  // Static because it is called to build the argument of the TweenTest base, before that base
  // exists.
  static EngineOptions Options() {
    EngineOptions o;
    o.frameSeconds = GetParam();
    return o;
  }
};

TEST_P(TweenFrameRate, EndsHalfASecondAfterItStartedWhateverTheFrameRate) {
  int calls = 0;
  double calledAt = -1.0;
  ColorTween(Part(), kWhite, 0.5, Ease::Linear, [&] {
    ++calls;
    calledAt = t.engine.Now();
  });
  // The limit of 2 s lets a tween that never completes fail the test instead of hanging it.
  while (calls == 0 && t.engine.FrameTime() < 2.0) {
    EXPECT_LT(t.engine.FrameTime(), 0.5 + GetParam());
    t.engine.Frame();
  }
  EXPECT_EQ(calls, 1);
  // With frames of 0.3 s the tween ends in the frame at 0.6 s, yet the callback must see 0.5.
  EXPECT_DOUBLE_EQ(calledAt, 0.5);
  // FrameTime() has moved on to the next frame, so one frame is taken off: 0.9 - 0.3 = 0.6.
  EXPECT_GE(t.engine.FrameTime() - GetParam(), 0.5 - 1e-9) << "ended in the first frame at or after 0.5 s";
}

// With 1/7 and 0.3 no frame falls on 0.5 s; with the others one does.
INSTANTIATE_TEST_SUITE_P(Rates, TweenFrameRate, ::testing::Values(1.0 / 60, 1.0 / 30, 0.02, 1.0 / 7, 0.3));

TEST_F(TweenTest, TwoTweensOnOneImageLetTheNewerOneWinAndEachCompletes) {
  std::vector<std::string> done;
  ColorTween(Part(), Color{1, 0, 0, 1}, 0.5, Ease::Linear, [&] { done.push_back("red"); });
  testing::RunTo(t.engine, 0.25);
  // The clock already stands at the next frame, 16/60 s, so the start is read and not assumed to
  // be 0.25.
  const double blueStart = t.engine.Now();
  ColorTween(Part(), Color{0, 0, 1, 1}, 0.5, Ease::Linear, [&] {
    done.push_back("blue");
    ExpectColor(Part().color, 0, 0, 1, 1, "blue done");
  });
  EXPECT_EQ(RunningTweens(), 2u);
  testing::RunTo(t.engine, 0.5);
  EXPECT_EQ(done, std::vector<std::string>{"red"});
  // Blue has moved from the colour red had reached at 0.25 s, whatever red does meanwhile.
  const float u = static_cast<float>((0.5 - blueStart) / 0.5);
  ExpectColor(Part().color, 0.5f * (1 - u), 0.0f, u, 0.5f + 0.5f * u, "at 0.5 s");
  testing::RunTo(t.engine, 1.0);
  EXPECT_EQ(done, (std::vector<std::string>{"red", "blue"}));
  EXPECT_EQ(Part().color, (Color{0, 0, 1, 1}));
}

TEST_F(TweenTest, ATweenWhoseImageWasDestroyedEndsSilently) {
  int calls = 0;
  ColorTween(Part(), kWhite, 0.5, Ease::Linear, [&] { ++calls; });
  ColorTween(t.Get<Image>("Other"), kBlack, 0.5, Ease::Linear);
  testing::RunTo(t.engine, 0.2);
  t.engine.Destroy(t.Obj("Part"));
  // Destroying the object drops its tween at once, before another frame runs.
  EXPECT_EQ(RunningTweens(), 1u);
  testing::RunTo(t.engine, 1.0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(RunningTweens(), 0u);
  EXPECT_EQ(t.Get<Image>("Other").color, kBlack);
}

TEST_F(TweenTest, ACallbackThatThrowsIsLoggedAndTheGameGoesOn) {
  int later = 0;
  ColorTween(Part(), kWhite, 0.1, Ease::Linear, [] { throw std::runtime_error("boom"); });
  // Both tweens end at 0.1 s and the throwing one was started first, so this callback shows that
  // the exception does not stop the others.
  ColorTween(t.Get<Image>("Other"), kBlack, 0.1, Ease::Linear, [&] { ++later; });
  testing::RunTo(t.engine, 0.5);
  EXPECT_EQ(later, 1);
  bool logged = false;
  for (const auto& l : t.engine.Trace().Of("log"))
    if (l.dump().find("boom") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
}

TEST_F(TweenTest, ATweenChainedFromACallbackStartsAtTheEndOfTheFirst) {
  double secondDoneAt = -1.0;
  ColorTween(Part(), kWhite, 0.3, Ease::Linear, [&] {
    ColorTween(Part(), kBlack, 0.3, Ease::Linear, [&] { secondDoneAt = t.engine.Now(); });
  });
  testing::RunTo(t.engine, 0.45);
  // The second tween counts from 0.3 s, the first one's end, so 0.45 s is its middle and 0.6 s its
  // end.
  ExpectColor(Part().color, 0.5f, 0.5f, 0.5f, 0.5f, "half way back");
  testing::RunTo(t.engine, 1.0);
  EXPECT_DOUBLE_EQ(secondDoneAt, 0.6);
}

TEST_F(TweenTest, AZeroLengthTweenSetsTheColourAndCompletesInTheNextStep) {
  int calls = 0;
  ColorTween(Part(), kWhite, 0.0, Ease::QuadraticInOut, [&] { ++calls; });
  // Even with no duration the callback waits for a frame, so it cannot run inside the ColorTween
  // call.
  EXPECT_EQ(calls, 0);
  t.engine.Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Part().color, kWhite);
}

TEST_F(TweenTest, APausedGameHoldsTheTween) {
  ColorTween(Part(), kWhite, 1.0, Ease::Linear);
  testing::RunTo(t.engine, 0.5);
  t.engine.SetPaused(true);
  // The clock stands at the time of the frame after the last one that ran.
  const double stoodAt = t.engine.Now();
  // 120 frames are two seconds of play, enough to finish the tween if the clock still ran.
  t.engine.RunFrames(120);
  EXPECT_DOUBLE_EQ(t.engine.Now(), stoodAt);
  // The tween is linear from 0 to 1 over one second, so each channel equals the time in seconds.
  // That is 31/60, about 0.517, and not the 0.5 of the last frame before the pause.
  const float v = static_cast<float>(stoodAt);
  ExpectColor(Part().color, v, v, v, v, "paused");
  EXPECT_EQ(RunningTweens(), 1u);
}

}  // namespace tb
