// Relaxed play on the shipped timed scenes: no countdown, no lose panel, wins as ever; and off
// (the default) the countdowns run as before. The music stage hides its ad countdown only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pref_keys.h"
#include "modes/coloring/result_check.h"
#include "modes/memory/music_memory_gameplay.h"
#include "platform/engine.h"
#include "test_support.h"

namespace tb::testing {
namespace {

// A scene with the preferences that entering it needs: the mode number and the key that marks its
// tutorial as watched.
struct Visit {
  const char* scene;
  int mode;
  const char* tutorialKey;
};

const Visit kTimedGames[] = {
    {scenes::kMemoryGame, modes::kMemoryGame, keys::kMemoryTutorialWatched},
    {scenes::kColoring, modes::kColoring, keys::kColorTutorialWatched},
};

// Writes the preferences before the load so that the scene starts with them, then runs one frame
// to let its components begin. Without relaxed, the key is left unwritten, which is the default.
void Enter(TestEngine& t, const Visit& v, bool relaxed) {
  t.engine.Prefs().SetInt(keys::kModeNumber, v.mode);
  t.engine.Prefs().SetInt(v.tutorialKey, 1);
  if (relaxed) t.engine.Prefs().SetInt(keys::kGrownupsRelaxed, 1);
  t.engine.LoadSceneNow(v.scene);
  t.engine.RunFrames(1);
}

// Whatever the scene's timed game component holds for the countdown display.
std::vector<std::string> TimerTexts(TestEngine& t) {
  std::vector<std::string> out;
  // Matches on the end of the object's path, as in "Canvas/TimerBox/Label", and keeps the values
  // in the order they were written.
  for (const auto& l : t.engine.Trace().Of("text"))
    if (l["text"].get<std::string>().ends_with("TimerBox/Label")) out.push_back(l["value"]);
  return out;
}

class TimedGame : public ::testing::TestWithParam<Visit> {};

TEST_P(TimedGame, RelaxedPlayShowsNoCountdownAndNeverTheLosePanel) {
  TestEngine t;
  Enter(t, GetParam(), true);
  // The same 240 s in which the test below reaches the lose panel, so the absence of one here is
  // meaningful.
  t.engine.Advance(240.0);
  EXPECT_FALSE(t.Obj("Canvas/TimerBox").Shown());
  EXPECT_FALSE(t.Obj("Canvas/LosePanel").Shown());
  EXPECT_TRUE(TimerTexts(t).empty()) << "the countdown routine does not run";
}

TEST_P(TimedGame, WithoutRelaxedPlayTheCountdownRunsToTheLosePanel) {
  TestEngine t;
  Enter(t, GetParam(), false);
  EXPECT_TRUE(t.Obj("Canvas/TimerBox").Shown());
  t.engine.Advance(240.0);
  EXPECT_TRUE(t.Obj("Canvas/LosePanel").Shown());
  const std::vector<std::string> texts = TimerTexts(t);
  // Calling back() on an empty vector is undefined, so an empty result has to stop the test here.
  ASSERT_FALSE(texts.empty());
  // The last text written must be zero: the countdown neither stops early nor writes to the label
  // after it ends.
  EXPECT_EQ(texts.back(), "00:00");
}

INSTANTIATE_TEST_SUITE_P(Scenes, TimedGame, ::testing::ValuesIn(kTimedGames),
                         [](const auto& info) { return std::string(info.param.mode == modes::kMemoryGame ? "Balloons" : "Coloring"); });

TEST(RelaxedPlay, BalloonsAreStillWonByTappingEveryOne) {
  TestEngine t;
  Enter(t, kTimedGames[0], true);
  MusicMemoryGameplay* game = nullptr;
  // The scene holds several grids; the one active in the hierarchy supplies the game. If none is
  // active, the pointer stays null and the assertion below ends the test.
  for (const char* grid : {"GridSmall", "GridPyramid", "GridRing", "GridBig"})
    if (SceneObject* o = t.engine.Find(std::string("Canvas/Play/") + grid); o && o->ActiveInHierarchy())
      game = o->GetComponent<MusicMemoryGameplay>();
  ASSERT_NE(game, nullptr);
  // A long idle stretch before the first tap shows that the game can still be won late.
  t.engine.Advance(200.0);
  for (size_t i = 0; i < game->buttons.size(); ++i) game->OnClick(static_cast<int>(i));
  // The win panel is not expected straight after the last tap, so the clock is moved on a little
  // over two seconds first.
  t.engine.Advance(2.1);
  EXPECT_TRUE(t.Obj("Canvas/WinPanel").Shown());
  EXPECT_FALSE(t.Obj("Canvas/LosePanel").Shown());
}

TEST(RelaxedPlay, APictureIsStillWonByColouringEveryPart) {
  TestEngine t;
  Enter(t, kTimedGames[1], true);
  t.engine.Advance(200.0);
  // Fetched only after Enter has loaded the colouring scene, and checked for null before use.
  ResultCheck* checker = ResultCheck::Instance.Get();
  ASSERT_NE(checker, nullptr);
  // Reports one finished part per call without painting anything; as many calls as there are parts
  // must bring up the win panel.
  for (size_t i = 0; i < checker->parts.size(); ++i) checker->CheckIfComplete();
  t.engine.RunFrames(2);
  EXPECT_TRUE(t.Obj("Canvas/WinPanel").Shown());
  EXPECT_FALSE(t.Obj("Canvas/LosePanel").Shown());
}

TEST(RelaxedPlay, TheMusicStageHidesItsAdCountdownButKeepsItsAdRequests) {
  // Each pass builds its own engine, so the request count starts from zero.
  for (const bool relaxed : {false, true}) {
    TestEngine t;
    t.engine.Prefs().SetInt(keys::kTambolyPortraitTutorialWatched, 1);
    if (relaxed) t.engine.Prefs().SetInt(keys::kGrownupsRelaxed, 1);
    t.engine.LoadSceneNow(scenes::kMusicPortrait);
    t.engine.Advance(43.0);
    int requests = 0;
    // Adds 1 for each log line with exactly this text. Two must fall within the 43 s in both
    // passes; only the label's visibility may differ.
    for (const LogLine& l : t.engine.Log().Lines()) requests += l.text == "Interstitial at 1:30 minute";
    EXPECT_EQ(requests, 2) << "relaxed " << relaxed;
    SceneObject* label = t.engine.Find("Canvas/TopBar/AdTimer/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Shown(), !relaxed);
  }
}

}  // namespace
}  // namespace tb::testing
