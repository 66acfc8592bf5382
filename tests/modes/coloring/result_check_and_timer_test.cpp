/*
 * Checks how a coloring round ends: by the win panel once each part has been coloured, or by the
 * lose panel when the countdown runs out. Most tests play a ColoringGame, move its clock with
 * RunTo or single frames, and read the panels, the label, the checker's count or the trace. Both
 * panels appear one frame after the event that causes them, so the tests look before and after
 * that frame. The last two tests cover the random choice of a picture on small scenes of their
 * own.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "coloring_test_scene.h"
#include "app/picture_choice.h"

namespace tb {
namespace {

using coloring_test::ColoringGame;
using testing::RunTo;
using coloring_test::SceneLayout;

// One round as the part indices dropped on, in order; a repeated index recolours a part. In {0, 0,
// 1, 0, 1, 2} the first drops on parts 0, 1 and 2 are at indices 0, 2 and 5, so completingDrop is
// 5.
struct DropSequence {
  const char* name;
  std::vector<int> parts;
  // Index into `parts` of the drop that completes the picture.
  size_t completingDrop;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type.
void PrintTo(const DropSequence& c, std::ostream* os) { *os << c.name; }

class ResultCheckCompletion : public ::testing::TestWithParam<DropSequence> {};

TEST_P(ResultCheckCompletion, CompletesAtTheLastFirstDropAndShowsTheWinPanelOneFrameLater) {
  ColoringGame g;
  const DropSequence& seq = GetParam();
  for (size_t i = 0; i < seq.parts.size(); ++i) {
    // The parts share one tick bar and one colours bar, so part 0 can put it away whichever part
    // was dropped on last.
    g.Part(0).DisableTickbar();
    g.DragAndDrop(i % 2 ? "Blue" : "Red", seq.parts[i]);
    // Stays true after the completing drop: recolouring a finished picture must not bring the
    // buttons back or close the win panel.
    const bool complete = i >= seq.completingDrop;
    EXPECT_EQ(!g.Shown("HomeButton"), complete) << "drop " << i + 1;
    EXPECT_EQ(!g.Shown("ZoomButton"), complete) << "drop " << i + 1;
    // Checked before the frame runs: the buttons go at the drop itself, the panel does not come
    // until the next frame.
    if (i == seq.completingDrop) {
      EXPECT_FALSE(g.Shown("Win"));
    }
    g.t.engine.Frame();
    EXPECT_EQ(g.Shown("Win"), complete) << "drop " << i + 1;
  }
  // Three even after six drops, since only a part's first drop counts.
  EXPECT_EQ(g.Checker().filledCount, 3);
  EXPECT_EQ(g.TimesShown("Win"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, ResultCheckCompletion,
    ::testing::Values(DropSequence{"EachPartOnce", {0, 1, 2}, 2},
                      DropSequence{"RecolouringInBetween", {0, 0, 1, 0, 1, 2}, 5},
                      DropSequence{"RecolouringAfterTheWin", {2, 1, 0, 0, 2}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The single drop would give 2 if the second checker counted as well.
TEST(ResultCheck, ASecondCheckerRemovesItsOwnObjectAndTakesNoPartInCounting) {
  ColoringGame g(SceneLayout{.secondChecker = true});
  EXPECT_EQ(ResultCheck::Instance.Get(), &g.Checker());
  EXPECT_EQ(g.t.engine.Find("Canvas/Picture/Checker2"), nullptr);
  g.DragAndDrop("Red", 0);
  EXPECT_EQ(g.Checker().filledCount, 1);
}

TEST(ResultCheck, ANewVisitsCheckerRegistersOnceTheOldOneWasDestroyedWithItsScene) {
  ColoringGame g;
  g.DragAndDrop("Red", 0);
  const ResultCheck* first = ResultCheck::Instance.Get();
  // The old checker is only tested for null here and its pointer is not used after the reload,
  // when the object it points to is gone.
  ASSERT_NE(first, nullptr);
  g.t.engine.LoadScene("Coloring Shape");
  g.t.engine.Frame();
  ResultCheck* second = ResultCheck::Instance.Get();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, &g.Checker());
  EXPECT_EQ(second->filledCount, 0);
  EXPECT_FALSE(g.Part(0).filled);
}

TEST(ResultCheck, EveryZoomOutAsksForOneInterstitialAndNoZoomInDoes) {
  ColoringGame g;
  ResultCheck& checker = g.Checker();
  checker.ZoomIn();
  EXPECT_TRUE(g.Shown("Zoom"));
  EXPECT_EQ(g.Interstitials(), 0);
  checker.ZoomOut();
  EXPECT_FALSE(g.Shown("Zoom"));
  EXPECT_EQ(g.Interstitials(), 1);
  // Called by name this time. The second ZoomOut finds the panel already closed and still asks for
  // an ad, so the total goes from 1 to 3.
  CallOp(checker, "ZoomIn");
  CallOp(checker, "ZoomIn");
  CallOp(checker, "ZoomOut");
  CallOp(checker, "ZoomOut");
  EXPECT_EQ(g.Interstitials(), 3);
  EXPECT_FALSE(g.Shown("Zoom"));
}

TEST(ResultCheck, ZoomOutStillClosesThePanelWithoutAnAdService) {
  ColoringGame g(SceneLayout{.withAds = false});
  g.Checker().ZoomIn();
  g.Checker().ZoomOut();
  EXPECT_FALSE(g.Shown("Zoom"));
  EXPECT_EQ(g.Interstitials(), 0);
}

// With two parts listed and two already counted, the drop raises the count to 3. A count past the
// length of the list must not pass for a complete picture.
TEST(ResultCheck, MorePartsCountedThanListedNeverCompleteThePicture) {
  ColoringGame g(SceneLayout{.parts = 3});
  g.Checker().parts.resize(2);
  g.Checker().filledCount = 2;
  g.DragAndDrop("Red", 0);
  g.t.engine.Frame();
  EXPECT_EQ(g.Checker().filledCount, 3);
  EXPECT_TRUE(g.Shown("HomeButton"));
  EXPECT_FALSE(g.Shown("Win"));
}

TEST(ColorTimer, DefaultCountdownLosesOneFrameAfterZeroAndHidesThePaletteAndDisplay) {
  ColoringGame g;
  EXPECT_EQ(g.Label(), "03:00");
  EXPECT_TRUE(g.Shown("ColorsBar"));
  // Just past the first one-second tick. At 179.5 there have been 179 ticks, which leaves 00:01 of
  // the 180 seconds.
  RunTo(g.t, 1.01);
  EXPECT_EQ(g.Label(), "02:59");
  RunTo(g.t, 179.5);
  EXPECT_EQ(g.Label(), "00:01");
  EXPECT_TRUE(g.Shown("Settings"));
  // The frame that reaches zero hides the palette and the display; the settings stay until the
  // lose panel replaces them a frame later.
  RunTo(g.t, 180.0);
  g.t.engine.Frame();
  EXPECT_EQ(g.Label(), "00:00");
  EXPECT_FALSE(g.Shown("ColorsBar"));
  EXPECT_FALSE(g.Shown("Timer"));
  EXPECT_FALSE(g.Shown("Lose"));
  g.t.engine.Frame();
  EXPECT_TRUE(g.Shown("Lose"));
  EXPECT_FALSE(g.Shown("Settings"));
}

struct Length {
  int minutes;
  int seconds;
  const char* label;
};

void PrintTo(const Length& c, std::ostream* os) { *os << c.minutes << " min " << c.seconds << " s"; }

class ColorTimerLabel : public ::testing::TestWithParam<Length> {};

TEST_P(ColorTimerLabel, ShowsTheFullLengthAsMinutesAndSecondsAtTheStart) {
  ColoringGame g(SceneLayout{.minutes = GetParam().minutes, .seconds = GetParam().seconds});
  EXPECT_EQ(g.Label(), GetParam().label);
}

// Minutes and seconds are added up before they are split again: 2 min 60 s is 180 s and shows
// 03:00, and 6000 s shows 100:00. The minutes grow to three digits instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Lengths, ColorTimerLabel,
                         ::testing::Values(Length{2, 60, "03:00"}, Length{0, 59, "00:59"}, Length{1, 5, "01:05"},
                                           Length{100, 0, "100:00"}, Length{99, 59, "99:59"},
                                           Length{0, 6000, "100:00"}));

// Loads the scene without ColoringGame, whose constructor runs a frame: the lose panel would
// already be up before the first check.
TEST(ColorTimer, ALengthOfZeroShowsZeroAtOnceAndTheLosePanelOneFrameLater) {
  testing::TestEngine t(coloring_test::Seeded(5));
  t.Load("Coloring Shape", coloring_test::ColoringScene(SceneLayout{.minutes = 0, .seconds = 0}));
  EXPECT_EQ(t.Get<Text>("Canvas/Timer").GetText(), "00:00");
  EXPECT_FALSE(t.Obj("Canvas/ColorsBar").Shown());
  EXPECT_FALSE(t.Obj("Canvas/Timer").Shown());
  EXPECT_FALSE(t.Obj("Canvas/Lose").Shown());
  t.engine.Frame();
  EXPECT_TRUE(t.Obj("Canvas/Lose").Shown());
  EXPECT_FALSE(t.Obj("Canvas/Settings").Shown());
}

// The win falls between the ticks at 29 and 30 seconds. The last tick still takes the label to
// 00:00 and hides the palette, and the ten seconds after it give a lose panel time to appear if
// one were coming.
TEST(ColorTimer, CompletingThePictureInTheLastSecondShowsZeroButNoLosePanel) {
  ColoringGame g(SceneLayout{.parts = 1, .minutes = 0, .seconds = 30});
  RunTo(g.t, 29.5);
  g.DragAndDrop("Red", 0);
  RunTo(g.t, 29.6);
  ASSERT_TRUE(g.Shown("Win"));
  EXPECT_EQ(g.Label(), "00:01");
  RunTo(g.t, 40.0);
  EXPECT_EQ(g.Label(), "00:00");
  EXPECT_FALSE(g.Shown("ColorsBar"));
  EXPECT_FALSE(g.Shown("Timer"));
  EXPECT_FALSE(g.Shown("Lose"));
  EXPECT_TRUE(g.Shown("Win"));
}

// Ten ticks have passed at 10.5 s, leaving 00:20. The label still says so at 60 s, so the tick at
// 11 s took nothing off.
TEST(ColorTimer, AWinWellBeforeZeroStopsTheCountdownAtItsNextTick) {
  ColoringGame g(SceneLayout{.parts = 1, .minutes = 0, .seconds = 30});
  RunTo(g.t, 10.5);
  g.DragAndDrop("Red", 0);
  RunTo(g.t, 60.0);
  EXPECT_EQ(g.Label(), "00:20");
  EXPECT_TRUE(g.Shown("Timer"));
  EXPECT_FALSE(g.Shown("Lose"));
}

// The label stands at 00:05 while the clock is hidden. Showing it at 30 s restores 00:20 at once,
// without a frame, and the new countdown ends at 50 s; the extra 0.1 s leaves room for the frame
// that brings up the lose panel.
TEST(ColorTimer, HidingItsObjectStopsTheCountdownAndShowingItStartsAFullOne) {
  ColoringGame g(SceneLayout{.minutes = 0, .seconds = 20});
  RunTo(g.t, 15.5);
  g.t.Obj("Canvas/Clock").Hide();
  RunTo(g.t, 30.0);
  EXPECT_EQ(g.Label(), "00:05");
  EXPECT_FALSE(g.Shown("Lose"));
  g.t.Obj("Canvas/Clock").Show();
  EXPECT_EQ(g.Label(), "00:20");
  RunTo(g.t, 50.1);
  EXPECT_TRUE(g.Shown("Lose"));
}

struct PlayEvent {
  int modeNumber;
  bool withAnalytics;
  int expected;
};

void PrintTo(const PlayEvent& c, std::ostream* os) {
  *os << "mode " << c.modeNumber << (c.withAnalytics ? " with" : " without") << " analytics";
}

class ColorTimerPlayEvent : public ::testing::TestWithParam<PlayEvent> {};

TEST_P(ColorTimerPlayEvent, IsLoggedOnlyInTheColoringModeWithAnAnalyticsHandler) {
  ColoringGame g(SceneLayout{.withAnalytics = GetParam().withAnalytics}, GetParam().modeNumber);
  int events = 0;
  for (const auto& line : g.t.engine.Trace().Of("analytics"))
    if (line["analytics"] == "ColorImageModePlay") ++events;
  EXPECT_EQ(events, GetParam().expected);
  // The countdown starts whether or not the event was logged.
  EXPECT_EQ(g.Label(), "03:00");
}

INSTANTIATE_TEST_SUITE_P(Modes, ColorTimerPlayEvent,
                         ::testing::Values(PlayEvent{5, true, 1}, PlayEvent{2, true, 0}, PlayEvent{0, true, 0},
                                           PlayEvent{5, false, 0}));

// Two pictures start out shown and one hidden, so a call has to hide as well as show. Sixty even
// draws would give each about 20; asking for more than 5 leaves wide room, and the fixed seed
// keeps the draws the same in each run.
TEST(ColorGridGeneration, ShowsExactlyOnePictureAndDrawsEachOverManyCalls) {
  testing::TestEngine t(coloring_test::Seeded(9));
  t.Load("Pictures", R"({"objects": [{"name": "A"}, {"name": "B", "shown": false}, {"name": "C"}]})");
  const std::vector<ObjectRef> grids{ObjectRef(t.Obj("A")), ObjectRef(t.Obj("B")), ObjectRef(t.Obj("C"))};
  std::vector<int> drawn(3, 0);
  for (int call = 0; call < 60; ++call) {
    ColorGridGeneration(grids);
    int shown = 0;
    for (size_t i = 0; i < grids.size(); ++i)
      if (grids[i]->Shown()) {
        ++shown;
        ++drawn[i];
      }
    ASSERT_EQ(shown, 1);
  }
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_GT(drawn[i], 5) << i;
}

TEST(ColorGridGeneration, LogsAnErrorAndShowsNothingWithoutPictures) {
  testing::TestEngine t;
  t.Load("Pictures", R"({"objects": [{"name": "A"}]})");
  ColorGridGeneration({});
  EXPECT_TRUE(t.engine.Log().Contains("ColorGridGeneration: the scene lists no pictures"));
  // An empty list leaves the scene as it was, so A stays visible.
  EXPECT_TRUE(t.Obj("A").Shown());
}

}  // namespace
}  // namespace tb
