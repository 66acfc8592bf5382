/*
 * Opens a gameplay scene under each of four controllers and checks what is shown, playing, stored
 * and logged as soon as it is active. The preferences are written and the trace cleared before the
 * scene loads, so the trace holds only what opening it caused. Most expectations read the scene
 * right after loading, before any frame has run. The last test goes further: it closes the
 * settings panel and goes home, then checks the times of the interstitials and the scene change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/pref_keys.h"
#include "app_test_scenes.h"
#include "platform/media/audio_source.h"
#include "platform/registry.h"

namespace tb::testing::app {
namespace {

struct Opened {
  // A mode number or swatch count of 0 means "leave the key unset", not "store 0".
  explicit Opened(GameplaySceneOptions options, int modeNumber = 0, int swatchCount = 0) : t(Offline()) {
    DefineAssets(t);
    t.engine.AddSceneSource(scenes::kMainMenu, StubScene());
    if (modeNumber) t.engine.Prefs().SetInt(keys::kModeNumber, modeNumber);
    if (swatchCount) t.engine.Prefs().SetInt(keys::kColorWatchAdIndex, swatchCount);
    // Drops what the setup traced, so the first "shown" line in a test belongs to the gameplay
    // scene.
    t.engine.Trace().Clear();
    t.engine.AddSceneSource("Gameplay", GameplayScene(options));
    t.engine.LoadSceneNow("Gameplay");
  }
  bool Shown(const std::string& path) { return t.Obj(path).Shown(); }
  bool MusicPlaying() { return t.Get<AudioSource>(kMusic).IsPlaying(); }
  // Counts instead of naming a grid, because the tests require one picture on show without fixing
  // which one.
  int GridsShown() {
    int n = 0;
    for (const std::string& g : kGrids) n += Shown(g) ? 1 : 0;
    return n;
  }
  TestEngine t;
};

TEST(ColorShapeHandler, WhenActiveChecksTheTutorialPlaysMusicResetsTheSwatchCountAndShowsOnePicture) {
  // The stored 3 gives the reset something to change; the key must read 0 afterwards.
  Opened o({.controller = "ColorShapeHandler"}, modes::kColoring, 3);
  EXPECT_TRUE(o.Shown(kTutorial));
  EXPECT_TRUE(o.MusicPlaying());
  EXPECT_EQ(o.t.engine.Prefs().GetInt(keys::kColorWatchAdIndex), 0);
  EXPECT_FALSE(o.Shown(kLoadingPanel));
  EXPECT_EQ(o.GridsShown(), 1);
  EXPECT_FALSE(o.Shown(kSettingPanel));
  // The tutorial check comes first, the settings panel last.
  const auto& lines = o.t.engine.Trace().Lines();
  // Finds the earliest visibility change of any object, whichever way it went.
  auto first = std::find_if(lines.begin(), lines.end(), [](const Json& l) { return l.contains("shown"); });
  ASSERT_NE(first, lines.end());
  EXPECT_EQ((*first)["shown"], kTutorial);
  EXPECT_EQ(ValuesOf(o.t, "shown", kSettingPanel).size(), 1u);
}

TEST(MusicMemoryGameHandler, WhenActiveHidesTheLoadingPanelPlaysMusicShowsOneGridAndHidesTheResultPanels) {
  Opened o({.controller = "MusicMemoryGameHandler"}, modes::kMemoryGame);
  EXPECT_FALSE(o.Shown(kLoadingPanel));
  EXPECT_TRUE(o.MusicPlaying());
  EXPECT_EQ(o.GridsShown(), 1);
  EXPECT_FALSE(o.Shown(kWinPanel));
  EXPECT_FALSE(o.Shown(kLosePanel));
  EXPECT_FALSE(o.Shown(kSettingPanel));
}

TEST(TambolyGameplayHandler, WhenActiveLeavesThePanelsAndTheBackgroundAsTheSceneHasThem) {
  Opened o({.controller = "TambolyGameplayHandler"}, modes::kMusicMaker);
  // The settings panel is still up and all three grids are visible, where the other controllers
  // hide the panel and the two with grids reduce them to one.
  EXPECT_TRUE(o.Shown(kSettingPanel));
  EXPECT_FALSE(o.Shown(kLoadingPanel));
  EXPECT_EQ(o.GridsShown(), 3);
  EXPECT_FALSE(o.MusicPlaying());
  // An empty list also rules out a panel that was hidden and shown again, which the end state
  // alone would not reveal.
  EXPECT_TRUE(Lines(o.t, "shown").empty());
}

struct KeyboardCase {
  int modeNumber;
  bool logsPlay;
};

class MusicKeyboardHandlerPlayEvent : public ::testing::TestWithParam<KeyboardCase> {};

// The row with mode 0 runs with the key absent, because `Opened` skips storing a zero.
TEST_P(MusicKeyboardHandlerPlayEvent, IsLoggedOnlyWhenTheModeNumberIsThree) {
  Opened o({.controller = "MusicKeyboardHandler"}, GetParam().modeNumber);
  const std::vector<std::string> expected =
      GetParam().logsPlay ? std::vector<std::string>{events::kKeyboardModePlay} : std::vector<std::string>{};
  EXPECT_EQ(AnalyticsEvents(o.t), expected);
  EXPECT_FALSE(o.Shown(kLoadingPanel));
  EXPECT_TRUE(o.MusicPlaying());
  EXPECT_FALSE(o.Shown(kSettingPanel));
}

INSTANTIATE_TEST_SUITE_P(ModeNumbers, MusicKeyboardHandlerPlayEvent,
                         ::testing::Values(KeyboardCase{0, false}, KeyboardCase{modes::kMemoryGame, false},
                                           KeyboardCase{modes::kKeyboardTyping, true},
                                           KeyboardCase{modes::kVolumeChanger, false}),
                         [](const ::testing::TestParamInfo<KeyboardCase>& info) {
                           // Gives names such as "Mode3"; they must be unique within the suite.
                           return "Mode" + std::to_string(info.param.modeNumber);
                         });

// The volume changer scene borrows the keyboard controller for its settings and home buttons.
TEST(VolumeChangerScene, UsesTheKeyboardControllerWithSilentMusicAndNoPlayEventAndStillGoesHome) {
  TestEngine t(Offline());
  DefineAssets(t);
  t.engine.AddSceneSource(scenes::kMainMenu, StubScene());
  t.engine.Prefs().SetInt(keys::kModeNumber, modes::kVolumeChanger);
  // The music source has no clip here, which is why it is expected to be silent although this
  // controller plays music elsewhere.
  t.Load(scenes::kVolumeChanger, GameplayScene({.controller = "MusicKeyboardHandler",
                                                .tutorialComponent = "volumechangertutorial",
                                                .musicHasClip = false}));
  t.engine.RunFrames(1);
  EXPECT_TRUE(AnalyticsEvents(t).empty());
  EXPECT_FALSE(t.Get<AudioSource>(kMusic).IsPlaying());
  EXPECT_TRUE(t.Obj(kTutorial).Shown());
  Component& controller = *t.Obj(kController).Components().front();
  ASSERT_TRUE(CallOp(controller, "EnableSetting"));
  // No frame runs between this reading and the close, so it is the time of the first interstitial.
  const double closed = t.engine.Now();
  ASSERT_TRUE(CallOp(controller, "DisableSettingPanel"));
  // One frame separates the close from the home tap, giving the two events different times.
  t.engine.RunFrames(1);
  const double tap = t.engine.Now();
  ASSERT_TRUE(CallOp(controller, "GameplayHome"));
  t.engine.Advance(4.0);
  // Closing the panel requests its ad at once, while going home requests one three seconds after
  // the tap.
  EXPECT_TRUE(AtTimes(ServiceCalls(t, "ShowInterstitial"), {closed, tap + 3.0}));
  // The menu opens one frame after the second ad request, so 4 s of advance covers both.
  EXPECT_TRUE(AtTimes(TimesWhere(t, "scene", scenes::kMainMenu), {tap + 3.0 + kFrame}));
}

}  // namespace
}  // namespace tb::testing::app
