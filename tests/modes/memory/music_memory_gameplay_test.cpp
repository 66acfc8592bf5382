/*
 * Plays the balloon memory game on an engine with a fixed seed and checks labels, panels and
 * balloons at chosen times. Scenes are built as JSON, with one or more grids that share a timer
 * label and the result panels, and MemoryGame wraps the loaded scene with short accessors. Delayed
 * events are checked just before and just after they are due, which pins the delay without relying
 * on an exact frame. The last tests cover MemoryGridGeneration, which hides the result panels and
 * starts a fresh game on a randomly drawn grid.
 */
#include "modes/memory/music_memory_gameplay.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/grid_generation.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "test_support.h"

namespace tb {
namespace {

using nlohmann::json;
using testing::RunTo;
using testing::Seeded;
using testing::TestEngine;

// Describes one grid of the scene. A grid with shown set to false does not start its game at load,
// which the grid generation tests need.
struct GridLayout {
  int balloons = 3;
  // Absent: the component's own length applies.
  std::optional<int> minutes = std::nullopt;
  std::optional<int> seconds = std::nullopt;
  bool shown = true;
};

// Builds one grid whose balloons B0, B1 and so on each pass their own index to OnClick. Balloons
// and effects are listed in the same order, so index i means Bi and Pi throughout.
json GridObject(const std::string& name, const GridLayout& layout) {
  const std::string base = "Canvas/" + name + "/";
  json gameplay{{"type", "MusicMemoryGameplay"},
                {"gametimer", "Canvas/Timer"},
                {"resultPanel", "Canvas/Win"},
                {"losepanel", "Canvas/Lose"},
                {"timerText", "Canvas/Timer"},
                {"settingPanel", "Canvas/Settings"},
                {"ObjectTimer", "Canvas/ObjectTimer"}};
  // Tests whether a value is present, not whether it is nonzero: minutes = 0 is still written to
  // the scene. Tests that want only a few seconds therefore set minutes to 0 explicitly.
  if (layout.minutes) gameplay["minutes"] = *layout.minutes;
  if (layout.seconds) gameplay["seconds"] = *layout.seconds;
  // Created as arrays so that a grid without balloons still gives empty lists instead of null.
  json buttons = json::array(), effects = json::array(), children = json::array();
  for (int i = 0; i < layout.balloons; ++i) {
    const std::string b = "B" + std::to_string(i), p = "P" + std::to_string(i);
    buttons.push_back(base + b);
    effects.push_back(base + p);
    // In this JSON library a brace list made up only of pairs that begin with a string becomes an
    // object, and other lists become arrays. The extra braces around the components and the
    // onClick entry are what make them arrays.
    children.push_back({{"name", b},
                        {"components",
                         {{{"type", "Image"}},
                          {{"type", "Button"},
                           {"onClick",
                            {{{"target", "Canvas/" + name}, {"component", "MusicMemoryGameplay"}, {"op", "OnClick"},
                              {"arg", i}}}}}}}});
    // Effects start shown, so a test that finds one hidden before its balloon pops proves that the
    // game hid it.
    children.push_back({{"name", p}, {"shown", true}});
  }
  gameplay["buttons"] = buttons;
  gameplay["particleEffectObject"] = effects;
  return {{"name", name}, {"shown", layout.shown}, {"components", {gameplay}}, {"children", children}};
}

std::string MemoryScene(const std::vector<GridLayout>& grids, bool winShown = false) {
  json children = json::array({
      {{"name", "Timer"}, {"components", {{{"type", "Text"}}}}},
      {{"name", "ObjectTimer"}},
      {{"name", "Settings"}},
      {{"name", "Win"}, {"shown", winShown}},
      {{"name", "Lose"}, {"shown", false}},
  });
  for (size_t i = 0; i < grids.size(); ++i) children.push_back(GridObject("Grid" + std::to_string(i), grids[i]));
  return json{{"objects", {{{"name", "Canvas"}, {"children", children}}}}}.dump();
}

// Owns the engine and looks up each object by path on every call. Balloon, EffectShown and the two
// tap checks work on Grid0 only; the others that concern a grid take its number.
struct MemoryGame {
  explicit MemoryGame(const std::vector<GridLayout>& grids, bool winShown = false, uint64_t seed = 11)
      : t(Seeded(seed)) {
    t.Load("Music Memory Game", MemoryScene(grids, winShown));
  }
  MusicMemoryGameplay& Game(int grid = 0) { return t.Get<MusicMemoryGameplay>("Canvas/Grid" + std::to_string(grid)); }
  std::string Label() { return t.Get<Text>("Canvas/Timer").GetText(); }
  bool Shown(const std::string& name) { return t.Obj("Canvas/" + name).Shown(); }
  bool BalloonShown(int i, int grid = 0) {
    return t.Obj("Canvas/Grid" + std::to_string(grid) + "/B" + std::to_string(i)).Shown();
  }
  bool EffectShown(int i) { return t.Obj("Canvas/Grid0/P" + std::to_string(i)).Shown(); }
  Button& Balloon(int i) { return t.Get<Button>("Canvas/Grid0/B" + std::to_string(i)); }
  // A player's tap: it reaches the game only while the balloon takes taps.
  void Tap(int i) {
    PointerEvent e;
    Balloon(i).OnTap(e);
  }
  bool AnyBalloonTakesTaps() {
    // The count comes from the component's own button list, so the check follows the number of
    // balloons in the layout.
    for (int i = 0; i < static_cast<int>(Game().buttons.size()); ++i)
      if (Balloon(i).interactable) return true;
    return false;
  }
  bool AllBalloonsTakeTaps() {
    for (int i = 0; i < static_cast<int>(Game().buttons.size()); ++i)
      if (!Balloon(i).interactable) return false;
    return true;
  }
  // Times at which the lose panel was shown.
  int TimesShown(const std::string& name) {
    int n = 0;
    // Reads the trace, not the present state, so a panel that was shown and hidden again still
    // counts, including one shown by the test itself.
    for (const auto& line : t.engine.Trace().Of("shown"))
      if (line["shown"] == "Canvas/" + name && line["value"] == true) ++n;
    return n;
  }
  TestEngine t;
};

TEST(MusicMemoryGameplay, DefaultCountdownRunsFromThreeMinutesToZeroThenTheLosePanelFollowsAboutTwoPointSixSecondsLater) {
  MemoryGame g({GridLayout{}});
  EXPECT_EQ(g.Label(), "03:00");
  EXPECT_TRUE(g.AllBalloonsTakeTaps());
  // RunTo takes a time on the engine's clock, not a length to wait. The label changes in whole
  // seconds, so the check sits just past the first step.
  RunTo(g.t, 1.01);
  EXPECT_EQ(g.Label(), "02:59");
  // 100 whole steps have passed: 180 - 100 = 80 seconds, shown as 01:20.
  RunTo(g.t, 100.5);
  EXPECT_EQ(g.Label(), "01:20");
  // The player opens the settings panel mid-game; the loss closes it again.
  g.t.Obj("Canvas/Settings").Show();
  RunTo(g.t, 179.5);
  EXPECT_EQ(g.Label(), "00:01");
  EXPECT_TRUE(g.AllBalloonsTakeTaps());
  // Reaching zero locks the balloons at once, while the lose panel waits another 2.6 seconds. The
  // checks at 182.55 and 182.65 enclose that moment, and the timer stays visible until then.
  RunTo(g.t, 180.02);
  EXPECT_EQ(g.Label(), "00:00");
  EXPECT_FALSE(g.AnyBalloonTakesTaps());
  RunTo(g.t, 182.55);
  EXPECT_FALSE(g.Shown("Lose"));
  EXPECT_TRUE(g.Shown("Timer"));
  RunTo(g.t, 182.65);
  EXPECT_TRUE(g.Shown("Lose"));
  EXPECT_FALSE(g.Shown("Settings"));
  EXPECT_FALSE(g.Shown("Timer"));
  EXPECT_FALSE(g.Shown("Win"));
  EXPECT_EQ(g.Label(), "00:00");
}

// The tap goes through the button, which drops it because the balloon is no longer interactable;
// the count stays 0 and nothing pops.
TEST(MusicMemoryGameplay, ALockedBalloonIgnoresTapsAfterTimeRunsOut) {
  MemoryGame g({GridLayout{.minutes = 0, .seconds = 5}});
  RunTo(g.t, 6.0);
  g.Tap(0);
  EXPECT_EQ(g.Game().winint, 0);
  RunTo(g.t, 7.0);
  EXPECT_TRUE(g.BalloonShown(0));
}

struct ZeroLength {
  const char* name;
  int minutes;
  int seconds;
};

// The test framework finds this by overload and prints the case name; otherwise it would dump the
// raw bytes of the struct, pointer included.
void PrintTo(const ZeroLength& c, std::ostream* os) { *os << c.name; }

class MusicMemoryGameplayWithNoTime : public ::testing::TestWithParam<ZeroLength> {};

TEST_P(MusicMemoryGameplayWithNoTime, ShowsZeroAtOnceLocksTheBalloonsAndLosesTwoPointSixSecondsLater) {
  MemoryGame g({GridLayout{.minutes = GetParam().minutes, .seconds = GetParam().seconds}});
  EXPECT_EQ(g.Label(), "00:00");
  EXPECT_FALSE(g.AnyBalloonTakesTaps());
  RunTo(g.t, 2.55);
  EXPECT_FALSE(g.Shown("Lose"));
  RunTo(g.t, 2.65);
  EXPECT_TRUE(g.Shown("Lose"));
  EXPECT_FALSE(g.Shown("Timer"));
}

// Minutes and seconds are added before the check: 1 minute and -60 seconds make 0. A negative
// total behaves like zero, with the label at 00:00 and not below.
INSTANTIATE_TEST_SUITE_P(Lengths, MusicMemoryGameplayWithNoTime,
                         ::testing::Values(ZeroLength{"ZeroAndZero", 0, 0}, ZeroLength{"NegativeSeconds", 0, -4},
                                           ZeroLength{"SecondsCancelMinutes", 1, -60}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LabelCase {
  int minutes;
  int seconds;
  const char* first;
  const char* afterOneSecond;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.minutes << " min " << c.seconds << " s"; }

class MusicMemoryGameplayLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MusicMemoryGameplayLabel, FormatsMinutesAndSecondsWithAtLeastTwoDigitsEach) {
  MemoryGame g({GridLayout{.minutes = GetParam().minutes, .seconds = GetParam().seconds}});
  EXPECT_EQ(g.Label(), GetParam().first);
  RunTo(g.t, 1.01);
  EXPECT_EQ(g.Label(), GetParam().afterOneSecond);
}

// Only the total matters: 0 minutes and 125 seconds start at 02:05. Minutes are not cut to two
// digits or turned into hours, so 100:00 is followed by 99:59.
INSTANTIATE_TEST_SUITE_P(Lengths, MusicMemoryGameplayLabel,
                         ::testing::Values(LabelCase{0, 59, "00:59", "00:58"}, LabelCase{1, 5, "01:05", "01:04"},
                                           LabelCase{0, 125, "02:05", "02:04"}, LabelCase{100, 0, "100:00", "99:59"},
                                           LabelCase{0, 1, "00:01", "00:00"}));

TEST(MusicMemoryGameplay, TappingEveryBalloonPopsThemAndShowsTheWinPanelTwoSecondsAfterTheLastTap) {
  MemoryGame g({GridLayout{}});
  RunTo(g.t, 10.0);
  g.Tap(0);
  // The pop comes about 0.05 seconds after the tap, between the checks at 10.03 and 10.07: the
  // balloon goes and its effect appears. The effect stays for one second.
  RunTo(g.t, 10.03);
  EXPECT_TRUE(g.BalloonShown(0));
  EXPECT_FALSE(g.EffectShown(0));
  RunTo(g.t, 10.07);
  EXPECT_FALSE(g.BalloonShown(0));
  EXPECT_TRUE(g.EffectShown(0));
  RunTo(g.t, 11.03);
  EXPECT_TRUE(g.EffectShown(0));
  RunTo(g.t, 11.07);
  EXPECT_FALSE(g.EffectShown(0));

  g.Tap(1);
  RunTo(g.t, 20.5);
  EXPECT_TRUE(g.Shown("ObjectTimer"));
  // A stray lose panel is closed by the winning tap.
  g.t.Obj("Canvas/Lose").Show();
  g.Tap(2);
  // The count rises at the tap itself, before the pop, and the third tap hides ObjectTimer and a
  // shown lose panel at once. The win panel follows two seconds later, at 22.5.
  EXPECT_EQ(g.Game().winint, 3);
  EXPECT_FALSE(g.Shown("ObjectTimer"));
  EXPECT_FALSE(g.Shown("Lose"));
  RunTo(g.t, 22.45);
  EXPECT_FALSE(g.Shown("Win"));
  EXPECT_FALSE(g.Game().IsComplete());
  RunTo(g.t, 22.55);
  EXPECT_TRUE(g.Shown("Win"));
  EXPECT_TRUE(g.Game().IsComplete());
  // The tick after the win panel appeared ended the countdown with the label it had.
  RunTo(g.t, 200.0);
  // The last step that wrote the label was at 22 seconds: 180 - 22 = 158, or 02:38. The step at 23
  // finds the win panel shown and ends the countdown without a loss.
  EXPECT_EQ(g.Label(), "02:38");
  EXPECT_FALSE(g.Shown("Lose"));
  EXPECT_TRUE(g.AllBalloonsTakeTaps());
  // The single showing is the stray one made by the test above.
  EXPECT_EQ(g.TimesShown("Lose"), 1);
}

// winint counts taps, not balloons. The second tap at 5.02 lands before the pop at 5.05, so
// balloon 0 counts twice and one tap on balloon 1 reaches 3.
TEST(MusicMemoryGameplay, TwoTapsOnOneBalloonWithinItsPopDelayCountTwiceAndWinWithABalloonStillStanding) {
  MemoryGame g({GridLayout{}});
  RunTo(g.t, 5.0);
  g.Tap(0);
  RunTo(g.t, 5.02);
  g.Tap(0);
  EXPECT_EQ(g.Game().winint, 2);
  RunTo(g.t, 6.0);
  g.Tap(1);
  RunTo(g.t, 8.1);
  EXPECT_TRUE(g.Shown("Win"));
  EXPECT_TRUE(g.BalloonShown(2));
  EXPECT_FALSE(g.BalloonShown(0));

  // A tap after the win pops its balloon and starts no second win.
  g.Tap(2);
  // The win starts only when the count is exactly the number of balloons, so going from 3 to 4
  // starts nothing.
  EXPECT_EQ(g.Game().winint, 4);
  RunTo(g.t, 12.0);
  EXPECT_FALSE(g.BalloonShown(2));
  EXPECT_EQ(g.TimesShown("Win"), 1);
}

TEST(MusicMemoryGameplay, AnOutOfRangeBalloonNumberIsIgnored) {
  MemoryGame g({GridLayout{}});
  g.Game().OnClick(3);
  g.Game().OnClick(-1);
  EXPECT_EQ(g.Game().winint, 0);
  EXPECT_TRUE(g.t.engine.Log().Contains("MusicMemoryGameplay: no balloon 3 on \"Canvas/Grid0\""));
}

TEST(MusicMemoryGameplay, HomeAfterAWinBringsBackEveryBalloonWithoutACountdownOrASecondWin) {
  MemoryGame g({GridLayout{}});
  RunTo(g.t, 3.0);
  for (int i = 0; i < 3; ++i) g.Tap(i);
  RunTo(g.t, 6.0);
  ASSERT_TRUE(g.Shown("Win"));
  const std::string label = g.Label();
  // Disturbs rotation, tap state and the settings panel first, so that the checks below show Home
  // restoring them.
  g.t.Obj("Canvas/Grid0/B1").Rect().rotation = Vec3{10.0f, 20.0f, 30.0f};
  g.Balloon(2).SetInteractable(false);
  g.t.Obj("Canvas/Settings").Show();

  g.Game().Home();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.BalloonShown(i)) << i;
  EXPECT_EQ(g.t.Obj("Canvas/Grid0/B1").Rect().rotation, (Vec3{0.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(g.AllBalloonsTakeTaps());
  EXPECT_FALSE(g.Shown("Win"));
  EXPECT_FALSE(g.Shown("Settings"));
  EXPECT_TRUE(g.Shown("Timer"));
  EXPECT_FALSE(g.Shown("ObjectTimer"));
  // Home keeps the count. The three taps that follow take it from 3 to 6 and never meet 3 again,
  // which is why no second win comes.
  EXPECT_EQ(g.Game().winint, 3);

  for (int i = 0; i < 3; ++i) g.Tap(i);
  RunTo(g.t, 300.0);
  EXPECT_EQ(g.Game().winint, 6);
  EXPECT_FALSE(g.Shown("Win"));
  EXPECT_FALSE(g.Shown("Lose"));
  EXPECT_EQ(g.Label(), label);
}

// The count of 1 from before the loss survives Home, so two more taps reach 3 although all three
// balloons are back. The second of them, at 40 seconds, brings the win panel at 42. The label
// staying at 00:00 shows that no countdown was started.
TEST(MusicMemoryGameplay, HomeAfterALossLetsTheRemainingTapsWinWithoutACountdown) {
  MemoryGame g({GridLayout{.minutes = 0, .seconds = 10}});
  RunTo(g.t, 2.0);
  g.Tap(0);
  RunTo(g.t, 20.0);
  ASSERT_TRUE(g.Shown("Lose"));
  ASSERT_FALSE(g.Shown("Timer"));

  g.Game().Home();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.BalloonShown(i)) << i;
  EXPECT_TRUE(g.AllBalloonsTakeTaps());
  EXPECT_FALSE(g.Shown("Lose"));
  EXPECT_TRUE(g.Shown("Timer"));
  EXPECT_EQ(g.Label(), "00:00");

  RunTo(g.t, 30.0);
  g.Tap(1);
  RunTo(g.t, 40.0);
  EXPECT_FALSE(g.Shown("Win"));
  g.Tap(2);
  RunTo(g.t, 42.1);
  EXPECT_TRUE(g.Shown("Win"));
  EXPECT_FALSE(g.Shown("Lose"));
  EXPECT_EQ(g.Label(), "00:00");
}

// The win panel is shown when the scene loads. The countdown sees it at its first step and ends
// before writing any label, so the text stays empty, and no loss follows although the five seconds
// pass. The panel itself is hidden by the start of the game.
TEST(MusicMemoryGameplay, AResultPanelLeftShownEndsTheNewCountdownAtItsFirstStep) {
  MemoryGame g({GridLayout{.minutes = 0, .seconds = 5}}, /*winShown=*/true);
  EXPECT_EQ(g.Label(), "");
  EXPECT_FALSE(g.Shown("Win"));
  RunTo(g.t, 30.0);
  EXPECT_EQ(g.Label(), "");
  EXPECT_FALSE(g.Shown("Lose"));
  EXPECT_TRUE(g.AllBalloonsTakeTaps());
}

struct RaceCase {
  const char* name;
  int seconds;
  // When the winning tap is made: before zero, or while the lose routine already waits.
  double winningTapAt;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class MusicMemoryGameplayWinRace : public ::testing::TestWithParam<RaceCase> {};

// The lose panel would be due at 32.6 and the win panel comes two seconds after the tap. For the
// tap at 31.5 that is 33.5, after the loss was due, so a win must block the loss from the tap on
// and not only once its panel is shown.
TEST_P(MusicMemoryGameplayWinRace, AWonGameNeverShowsTheLosePanel) {
  MemoryGame g({GridLayout{.minutes = 0, .seconds = GetParam().seconds}});
  RunTo(g.t, 1.0);
  g.Tap(0);
  g.Tap(1);
  RunTo(g.t, GetParam().winningTapAt);
  // Called directly: once time is up the balloons no longer pass taps on.
  g.Game().OnClick(2);
  const double zero = GetParam().seconds;
  RunTo(g.t, zero + 0.05);
  // In all three cases the win panel is not yet up at 30 seconds, so the countdown still reaches
  // zero and locks the balloons.
  EXPECT_EQ(g.Label(), "00:00");
  EXPECT_FALSE(g.AnyBalloonTakesTaps());
  RunTo(g.t, GetParam().winningTapAt + 2.05);
  EXPECT_TRUE(g.Shown("Win"));
  RunTo(g.t, zero + 10.0);
  EXPECT_TRUE(g.Shown("Win"));
  EXPECT_FALSE(g.Shown("Lose"));
  EXPECT_EQ(g.TimesShown("Lose"), 0);
  EXPECT_TRUE(g.Shown("Timer"));
}

INSTANTIATE_TEST_SUITE_P(Taps, MusicMemoryGameplayWinRace,
                         ::testing::Values(RaceCase{"OneSecondBeforeZero", 30, 29.0},
                                           RaceCase{"JustBeforeZero", 30, 29.99},
                                           RaceCase{"WhileTheLoseRoutineWaits", 30, 31.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MusicMemoryGameplay, AWinningTapMoreThanOnePointFourSecondsBeforeZeroShowsOnlyTheWinPanel) {
  MemoryGame g({GridLayout{.minutes = 0, .seconds = 30}});
  RunTo(g.t, 27.0);
  for (int i = 0; i < 3; ++i) g.Tap(i);
  RunTo(g.t, 40.0);
  EXPECT_TRUE(g.Shown("Win"));
  EXPECT_FALSE(g.Shown("Lose"));
  // The win panel is due at 29 seconds, so the label keeps the value written at 28: 30 - 28 = 2.
  EXPECT_EQ(g.Label(), "00:02");
}

TEST(MusicMemoryGameplay, ShowAllCardsLocksTheBalloonsShowsEachPictureAndSkipsPoppedBalloons) {
  MemoryGame g({GridLayout{}});
  MusicMemoryGameplay& game = g.Game();
  // The scene gives no pictures, so one per balloon is set here, in balloon order. Each is told
  // apart by its handle, and a balloon not yet turned still has a null sprite.
  game.sprites = {g.t.engine.Assets().DefineSprite("a"), g.t.engine.Assets().DefineSprite("b"),
                  g.t.engine.Assets().DefineSprite("c")};
  g.Tap(1);
  RunTo(g.t, 1.0);
  ASSERT_FALSE(g.BalloonShown(1));
  CallOp(game, "ShowAllCards");
  EXPECT_FALSE(g.AnyBalloonTakesTaps());
  RunTo(g.t, 1.25);
  EXPECT_EQ(g.t.Get<Image>("Canvas/Grid0/B0").sprite, game.sprites[0]);
  EXPECT_EQ(g.t.Get<Image>("Canvas/Grid0/B2").sprite, nullptr);
  // The popped balloon costs no wait: the third picture follows 0.2 s after the first.
  RunTo(g.t, 1.45);
  EXPECT_EQ(g.t.Get<Image>("Canvas/Grid0/B2").sprite, game.sprites[2]);
  EXPECT_EQ(g.t.Get<Image>("Canvas/Grid0/B1").sprite, nullptr);
  // 2 s hold and two more 0.2 s steps.
  RunTo(g.t, 3.75);
  EXPECT_FALSE(g.AnyBalloonTakesTaps());
  RunTo(g.t, 3.85);
  EXPECT_TRUE(g.AllBalloonsTakeTaps());
}

TEST(MemoryGridGeneration, DuringAGameAbandonsItAndStartsAFreshOneOnARandomGrid) {
  MemoryGame g({GridLayout{.shown = false}, GridLayout{.shown = false}});
  const std::vector<ObjectRef> grids{ObjectRef(g.t.Obj("Canvas/Grid0")), ObjectRef(g.t.Obj("Canvas/Grid1"))};
  const ObjectRef win(g.t.Obj("Canvas/Win")), lose(g.t.Obj("Canvas/Lose"));
  MemoryGridGeneration(grids, win, lose);
  // Returns the index of the one visible grid, and fails the test if both or neither are shown.
  auto shownGrid = [&] {
    EXPECT_NE(grids[0]->Shown(), grids[1]->Shown());
    return grids[0]->Shown() ? 0 : 1;
  };
  const int first = shownGrid();
  EXPECT_EQ(g.Label(), "03:00");

  RunTo(g.t, 50.0);
  g.Game(first).OnClick(0);
  g.Game(first).OnClick(1);
  g.t.Obj("Canvas/Win").Show();
  g.t.Obj("Canvas/Lose").Show();
  MemoryGridGeneration(grids, win, lose);
  const int second = shownGrid();
  EXPECT_FALSE(g.Shown("Win"));
  EXPECT_FALSE(g.Shown("Lose"));
  // Holds whichever grid is drawn, including the same one again: the two earlier taps must not
  // carry over, nor may their pending pops hide a balloon.
  EXPECT_EQ(g.Game(second).winint, 0);
  EXPECT_EQ(g.Label(), "03:00");
  // Both grids write to the same label and panels, so a routine left running on the hidden grid
  // would disturb the new game.
  EXPECT_EQ(g.Game(1 - second).RunningRoutines(), 0u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.BalloonShown(i, second)) << i;

  // The abandoned countdown would have run out at 180 s; the fresh one runs its full length.
  RunTo(g.t, 185.05);
  // The fresh game began at 50, so 135 steps have passed and 180 - 135 = 45 seconds remain.
  EXPECT_EQ(g.Label(), "00:45");
  EXPECT_FALSE(g.Shown("Lose"));
  RunTo(g.t, 230.05);
  EXPECT_EQ(g.Label(), "00:00");
}

TEST(MemoryGridGeneration, DrawsEveryGridOverManyCallsAndShowsExactlyOne) {
  MemoryGame g({GridLayout{.shown = false}, GridLayout{.shown = false}, GridLayout{.shown = false}}, false, 3);
  const std::vector<ObjectRef> grids{ObjectRef(g.t.Obj("Canvas/Grid0")), ObjectRef(g.t.Obj("Canvas/Grid1")),
                                     ObjectRef(g.t.Obj("Canvas/Grid2"))};
  std::vector<int> drawn(3, 0);
  for (int call = 0; call < 60; ++call) {
    MemoryGridGeneration(grids, ObjectRef(g.t.Obj("Canvas/Win")), ObjectRef(g.t.Obj("Canvas/Lose")));
    int shown = 0;
    for (int i = 0; i < 3; ++i)
      if (grids[static_cast<size_t>(i)]->Shown()) {
        ++shown;
        ++drawn[static_cast<size_t>(i)];
      }
    // Checked after each call and stops at the first failure, because the previous grid must be
    // hidden whenever a new one is shown.
    ASSERT_EQ(shown, 1);
  }
  // An even draw gives about 20 of the 60 calls to each grid. The limit of 5 leaves wide room for
  // chance, and the fixed seed makes the outcome repeatable.
  for (int i = 0; i < 3; ++i) EXPECT_GT(drawn[static_cast<size_t>(i)], 5) << i;
}

}  // namespace
}  // namespace tb
