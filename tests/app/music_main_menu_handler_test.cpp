/*
 * Drives the main menu scene by calling its handler's operations by name, then reads the engine's
 * trace to see what happened and at what engine time. MenuFixture loads the scene, runs one frame
 * and clears the trace, so the entries a test reads come from its own calls. Most tests note the
 * clock just before a tap, make the call, advance the engine and compare the ad requests,
 * analytics events, panel changes and scene loads with offsets from that tap. Because a mode
 * button works through waits, how far the clock is advanced matters as much as the call itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/pref_keys.h"
#include "app_test_scenes.h"
#include "platform/media/audio_source.h"
#include "platform/registry.h"

namespace tb::testing::app {
namespace {

// Holds a loaded main menu, ready for a tap. Assets, stub scenes and the landscape flag have to be
// in place before LoadSceneNow, since the opening panels depend on the flag and the later loads
// need their targets.
struct MenuFixture {
  explicit MenuFixture(int landscapeFlag = 0) : t(Offline()) {
    DefineAssets(t);
    AddStubScenes(t);
    // Zero is not written, so the default fixture runs with the key absent rather than with a
    // stored 0.
    if (landscapeFlag != 0) t.engine.Prefs().SetInt(keys::kLandscapeToResolutionPanel, landscapeFlag);
    t.engine.AddSceneSource(scenes::kMainMenu, MenuScene(true));
    t.engine.LoadSceneNow(scenes::kMainMenu);
    // The ad service registers before its first frame.
    t.engine.RunFrames(1);
    t.engine.Trace().Clear();
  }
  // Relies on the handler being the first component on the menu object. It is looked up again on
  // each use, so no reference is kept across a scene load.
  Component& Handler() { return *t.Obj(kMenu).Components().front(); }
  // A fatal assertion in a helper ends only the helper; the calling test carries on after the
  // failure is recorded.
  void Call(const char* op, OpArg arg = {}) { ASSERT_TRUE(CallOp(Handler(), op, arg)); }
  bool Shown(const char* path) { return t.Obj(path).Shown(); }
  TestEngine t;
};

TEST(MusicMainMenuHandler, OpensOnThePreMenuPanelWithTheLoadingPanelHiddenAndTheMusicPlaying) {
  MenuFixture f;
  EXPECT_TRUE(f.Shown(kPreMenu));
  EXPECT_FALSE(f.Shown(kResolutionPanel));
  EXPECT_FALSE(f.Shown(kMenuLoadingPanel));
  EXPECT_FALSE(f.Shown(kModeMenu));
  ASSERT_NE(f.t.Obj("Canvas/Music").GetComponent<AudioSource>(), nullptr);
  EXPECT_TRUE(f.t.Obj("Canvas/Music").GetComponent<AudioSource>()->IsPlaying());
}

TEST(MusicMainMenuHandler, OpensOnThePreMenuPanelAlsoWhenAGameplaySceneSetTheLandscapeFlag) {
  MenuFixture f(1);
  EXPECT_TRUE(f.Shown(kPreMenu));
  EXPECT_FALSE(f.Shown(kResolutionPanel));
  EXPECT_FALSE(f.Shown(kMenuLoadingPanel));
}

// Neither panel is touched for a flag of 7, so this shows the state stored in the scene:
// resolution panel visible, pre-menu hidden. It follows that in the two tests above the handler
// itself swapped them.
TEST(MusicMainMenuHandler, LeavesBothPanelsAsTheSceneHasThemForAFlagOtherThanZeroOrOne) {
  MenuFixture f(7);
  EXPECT_FALSE(f.Shown(kPreMenu));
  EXPECT_TRUE(f.Shown(kResolutionPanel));
  EXPECT_FALSE(f.Shown(kMenuLoadingPanel));
}

TEST(MusicMainMenuHandler, ThePreMenuButtonRequestsAnInterstitialAndOpensTheModeMenu) {
  MenuFixture f;
  // Read before the call, so the ad request has to carry the very time of the tap, with no wait in
  // between.
  const double tap = f.t.engine.Now();
  f.Call("EnableMainMenuPanel");
  EXPECT_TRUE(AtTimes(ServiceCalls(f.t, "ShowInterstitial"), {tap}));
  EXPECT_FALSE(f.Shown(kPreMenu));
  EXPECT_TRUE(f.Shown(kModeMenu));
}

// One mode button. The number is passed to MenuSelection, expected back in the preferences and
// used in the case's name.
struct ModeCase {
  int number;
  const char* event;
  // nullptr: the orientation panel opens instead.
  const char* scene;
};

class MusicMainMenuModeButton : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MusicMainMenuModeButton, StoresTheModeLogsItsEventAndLoadsItsSceneOnTheMenuTimeline) {
  const ModeCase& c = GetParam();
  MenuFixture f;
  f.Call("EnableMainMenuPanel");
  // Drops the interstitial that EnableMainMenuPanel has just requested; otherwise it would be
  // counted next to the one due two seconds after the mode tap.
  f.t.engine.Trace().Clear();
  const double tap = f.t.engine.Now();
  f.Call("MenuSelection", c.number);

  EXPECT_EQ(f.t.engine.Prefs().GetInt(keys::kModeNumber), c.number);
  EXPECT_TRUE(AtTimes(TimesWhere(f.t, "analytics", c.event), {tap}));
  // The check above looks only for this mode's event; the total count catches an event of another
  // mode logged along with it.
  EXPECT_EQ(AnalyticsEvents(f.t).size(), 1u);
  EXPECT_TRUE(f.Shown(kMenuLoadingPanel));

  // Stops one frame short of five seconds: the interstitial at 2 s has been requested, but the
  // menu scene and its loading panel must still be there.
  f.t.engine.Advance(5.0 - kFrame);
  EXPECT_TRUE(AtTimes(ServiceCalls(f.t, "ShowInterstitial"), {tap + 2.0}));
  EXPECT_EQ(f.t.engine.SceneName(), scenes::kMainMenu);
  EXPECT_TRUE(f.Shown(kMenuLoadingPanel));

  // Moves on to almost 8 s after the tap, past the load at 5 s, so that a repeated ad request or a
  // second load would have time to appear.
  f.t.engine.Advance(3.0);
  EXPECT_EQ(ServiceCalls(f.t, "ShowInterstitial").size(), 1u);
  if (c.scene) {
    EXPECT_TRUE(AtTimes(TimesWhere(f.t, "scene", c.scene), {tap + 5.0}));
    EXPECT_EQ(f.t.engine.SceneName(), c.scene);
  } else {
    // Music maker stays in the menu scene: at 5 s the loading panel gives way to the orientation
    // panel, while the mode menu remains shown.
    EXPECT_TRUE(Lines(f.t, "scene").empty());
    EXPECT_TRUE(f.Shown(kResolutionPanel));
    EXPECT_FALSE(f.Shown(kMenuLoadingPanel));
    EXPECT_TRUE(f.Shown(kModeMenu));
    std::vector<TimedValue> panel = ValuesOf(f.t, "shown", kResolutionPanel);
    // Exactly one visibility entry since the tap, which also guards the indexing below.
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_NEAR(panel[0].t, tap + 5.0, kTraceTolerance);
  }
}

// The generated names come from the mode number alone, so two cases with the same number would
// clash.
INSTANTIATE_TEST_SUITE_P(
    FiveModes, MusicMainMenuModeButton,
    ::testing::Values(ModeCase{modes::kMusicMaker, events::kTambolyModeSelected, nullptr},
                      ModeCase{modes::kMemoryGame, events::kBallonsModeSelected, scenes::kMemoryGame},
                      ModeCase{modes::kKeyboardTyping, events::kKeyboardModeSelected, scenes::kKeyboardTyping},
                      ModeCase{modes::kVolumeChanger, events::kVolumeChangerModeSelected, scenes::kVolumeChanger},
                      ModeCase{modes::kColoring, events::kColorImageModeSelected, scenes::kColoring}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return "Mode" + std::to_string(info.param.number); });

class MusicMainMenuOutOfRange : public ::testing::TestWithParam<int> {};

TEST_P(MusicMainMenuOutOfRange, StoresTheNumberAndChangesNothingElse) {
  MenuFixture f;
  // A valid mode is stored first because a missing key reads as 0. Without it, the case for 0
  // would pass even if MenuSelection wrote nothing.
  f.t.engine.Prefs().SetInt(keys::kModeNumber, modes::kColoring);
  f.t.engine.Trace().Clear();
  f.Call("MenuSelection", GetParam());
  // Ten seconds is twice the wait of a valid mode button, so a delayed ad or load would show up
  // too.
  f.t.engine.Advance(10.0);
  EXPECT_EQ(f.t.engine.Prefs().GetInt(keys::kModeNumber), GetParam());
  EXPECT_TRUE(Lines(f.t, "analytics").empty());
  EXPECT_TRUE(Lines(f.t, "shown").empty());
  EXPECT_TRUE(Lines(f.t, "service").empty());
  EXPECT_TRUE(Lines(f.t, "scene").empty());
}

INSTANTIATE_TEST_SUITE_P(Numbers, MusicMainMenuOutOfRange, ::testing::Values(0, 6, -3));

// Opens the orientation panel the way a player does: pre-menu, mode menu, music maker.
void OpenOrientationPanel(MenuFixture& f) {
  f.Call("EnableMainMenuPanel");
  f.Call("MenuSelection", modes::kMusicMaker);
  // Advance stops just before the frame that falls on the 5 s mark; the extra frame is the one
  // that opens the panel.
  f.t.engine.Advance(5.0);
  f.t.engine.RunFrames(1);
  ASSERT_TRUE(f.Shown(kResolutionPanel));
  // Forgets the two interstitials and the mode event of the way here, so callers count only what
  // their own tap causes.
  f.t.engine.Trace().Clear();
}

TEST(MusicMainMenuHandler, PortraitRequestsASecondInterstitialAtOnceAndLoadsThePortraitStageFourSecondsLater) {
  MenuFixture f;
  OpenOrientationPanel(f);
  const double tap = f.t.engine.Now();
  f.Call("PortraitResolution");
  EXPECT_TRUE(AtTimes(ServiceCalls(f.t, "ShowInterstitial"), {tap}));
  // Taken from the trace instead of GetInt, because the expected value 0 is also what a key that
  // was never written would give.
  std::vector<TimedValue> portraitKey = ValuesOf(f.t, "pref", keys::kTambolyPortrait);
  ASSERT_EQ(portraitKey.size(), 1u);
  EXPECT_EQ(portraitKey[0].value, 0);
  EXPECT_TRUE(f.Shown(kMenuLoadingPanel));
  f.t.engine.Advance(6.0);
  EXPECT_TRUE(AtTimes(TimesWhere(f.t, "scene", scenes::kMusicPortrait), {tap + 4.0}));
  EXPECT_TRUE(Lines(f.t, "orientation").empty());
  EXPECT_FALSE(f.t.engine.Screen().IsLandscape());
}

TEST(MusicMainMenuHandler, LandscapeRequestsNoInterstitialAndTurnsTheScreenBeforeLoadingTheLandscapeStage) {
  MenuFixture f;
  OpenOrientationPanel(f);
  const double tap = f.t.engine.Now();
  f.Call("LandscapeResolution");
  EXPECT_EQ(f.t.engine.Prefs().GetInt(keys::kTambolyLandscape), 1);
  EXPECT_TRUE(f.Shown(kMenuLoadingPanel));
  f.t.engine.Advance(6.0);
  EXPECT_TRUE(ServiceCalls(f.t, "ShowInterstitial").empty());
  EXPECT_TRUE(AtTimes(TimesWhere(f.t, "orientation", "landscape-left"), {tap + 4.0}));
  EXPECT_TRUE(AtTimes(TimesWhere(f.t, "scene", scenes::kMusicLandscape), {tap + 4.0}));
  // The turn comes before the load, so the new scene starts in landscape.
  const auto& lines = f.t.engine.Trace().Lines();
  // Turn and load share the same time, four seconds after the tap, so their order can only be read
  // from their positions in the trace. If one were missing, find_if would return the end; the two
  // time checks above already fail in that case.
  auto turn = std::find_if(lines.begin(), lines.end(), [](const Json& l) { return l.contains("orientation"); });
  auto load = std::find_if(lines.begin(), lines.end(), [](const Json& l) { return l.contains("scene"); });
  EXPECT_LT(turn - lines.begin(), load - lines.begin());
  EXPECT_TRUE(f.t.engine.Screen().IsLandscape());
  // Tests for the key's absence, not its value: the landscape choice leaves the portrait key
  // unwritten, while the portrait choice writes 0 to it.
  EXPECT_FALSE(f.t.engine.Prefs().HasKey(keys::kTambolyPortrait));
}

TEST(MusicMainMenuHandler, ClosingTheOrientationPanelRequestsAnInterstitialAndReturnsToThePreMenuPanel) {
  MenuFixture f;
  OpenOrientationPanel(f);
  const double tap = f.t.engine.Now();
  f.Call("DisableResolutionPanel");
  EXPECT_TRUE(AtTimes(ServiceCalls(f.t, "ShowInterstitial"), {tap}));
  EXPECT_FALSE(f.Shown(kResolutionPanel));
  EXPECT_TRUE(f.Shown(kPreMenu));
  EXPECT_FALSE(f.Shown(kModeMenu));
  // Longer than the 4 s and 5 s waits used elsewhere in the menu, so a load still pending after
  // the close would be seen.
  f.t.engine.Advance(10.0);
  EXPECT_TRUE(Lines(f.t, "scene").empty());
}

TEST(MusicMainMenuHandler, WithoutServicesKeepsEveryTimingOfAModeButton) {
  TestEngine t(Offline());
  DefineAssets(t);
  AddStubScenes(t);
  // The scene text is parsed so that its first top-level object can be removed before loading.
  // This depends on MenuScene keeping that object first in its list.
  Json objects = Json::parse(MenuScene(false))["objects"];
  objects.erase(objects.begin());
  t.Load(scenes::kMainMenu, SceneText(objects));
  const double tap = t.engine.Now();
  ASSERT_TRUE(CallOp(*t.Obj(kMenu).Components().front(), "MenuSelection", modes::kKeyboardTyping));
  t.engine.Advance(6.0);
  EXPECT_TRUE(Lines(t, "service").empty());
  EXPECT_TRUE(Lines(t, "analytics").empty());
  EXPECT_TRUE(AtTimes(TimesWhere(t, "scene", scenes::kKeyboardTyping), {tap + 5.0}));
}

// The two sequences overlap. The first tap asks for its ad at 2 s and loads at 5 s; the second,
// made at 1 s, asks at 3 s and would load at 6 s, but the first load has replaced the scene by
// then. The mode number is stored at the tap itself, so the second tap's number is the one that
// remains.
TEST(MusicMainMenuHandler, ASecondTapWhileTheFirstWaitsRunsItsOwnSequenceUntilTheFirstLoad) {
  MenuFixture f;
  const double tap = f.t.engine.Now();
  f.Call("MenuSelection", modes::kColoring);
  f.t.engine.Advance(1.0);
  f.Call("MenuSelection", modes::kKeyboardTyping);
  f.t.engine.Advance(6.0);
  EXPECT_TRUE(AtTimes(ServiceCalls(f.t, "ShowInterstitial"), {tap + 2.0, tap + 3.0}));
  EXPECT_TRUE(AtTimes(TimesWhere(f.t, "scene", scenes::kColoring), {tap + 5.0}));
  EXPECT_TRUE(TimesWhere(f.t, "scene", scenes::kKeyboardTyping).empty());
  EXPECT_EQ(f.t.engine.Prefs().GetInt(keys::kModeNumber), modes::kKeyboardTyping);
}

}  // namespace
}  // namespace tb::testing::app
