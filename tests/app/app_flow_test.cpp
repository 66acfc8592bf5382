/*
 * Plays whole paths through the game by calling component operations by name, as buttons would,
 * and advancing the game clock past the delays each step needs. Every scene that a path will reach
 * is registered before the step that leads there. Each test clears the trace and notes the time
 * just before the tap it examines, so that expected times can be written as offsets from that tap.
 */
#include <gtest/gtest.h>

#include "app/pref_keys.h"
#include "app_test_scenes.h"
#include "platform/registry.h"

namespace tb::testing::app {
namespace {

// Returns the first component on the object, so the path must name an object that has at least
// one.
Component& Only(TestEngine& t, const std::string& path) { return *t.Obj(path).Components().front(); }

// From the first launch through the menu into the landscape music maker and back.
TEST(AppFlow, ALandscapeMusicMakerVisitReturnsToAPortraitMenuOnItsPreMenuPanel) {
  TestEngine t(Offline());
  DefineAssets(t);
  t.engine.AddSceneSource(scenes::kMainMenu, MenuScene());
  // Neither this scene nor the menu brings an ad service of its own. The one created by the splash
  // scene must therefore still be alive to receive the request checked below.
  t.engine.AddSceneSource(scenes::kMusicLandscape, GameplayScene({.controller = "TambolyGameplayHandler",
                                                                  .withAds = false,
                                                                  .tutorialComponent = "TambolyLandscapeTutorial"}));
  t.Load("PreSplash", Splash());
  t.engine.RunFrames(1);
  ASSERT_TRUE(CallOp(Only(t, "Splash"), "OkButton"));
  t.engine.Advance(13.5);
  ASSERT_EQ(t.engine.SceneName(), scenes::kMainMenu);

  ASSERT_TRUE(CallOp(Only(t, kMenu), "EnableMainMenuPanel"));
  ASSERT_TRUE(CallOp(Only(t, kMenu), "MenuSelection", modes::kMusicMaker));
  t.engine.Advance(5.5);
  ASSERT_TRUE(CallOp(Only(t, kMenu), "LandscapeResolution"));
  t.engine.Advance(4.5);
  ASSERT_EQ(t.engine.SceneName(), scenes::kMusicLandscape);
  EXPECT_TRUE(t.engine.Screen().IsLandscape());
  EXPECT_TRUE(t.Obj(kTutorial).Shown());

  t.engine.Trace().Clear();
  const double tap = t.engine.Now();
  ASSERT_TRUE(CallOp(Only(t, kController), "GameplayHome"));
  // Long enough for both steps that follow the tap, the ad request at 3.0 seconds and the scene
  // change at 3.5.
  t.engine.Advance(4.0);
  ASSERT_EQ(t.engine.SceneName(), scenes::kMainMenu);
  // The ad service survived two scene loads and still receives the request.
  EXPECT_TRUE(AtTimes(ServiceCalls(t, "ShowInterstitial"), {tap + 3.0}));
  EXPECT_TRUE(AtTimes(TimesWhere(t, "scene", scenes::kMainMenu), {tap + 3.5}));
  EXPECT_FALSE(t.engine.Screen().IsLandscape());
  EXPECT_EQ(t.engine.Prefs().GetInt(keys::kLandscapeToResolutionPanel), 1);
  EXPECT_EQ(t.engine.Prefs().GetInt(keys::kTambolyLandscape), 1);
  EXPECT_EQ(t.engine.Prefs().GetInt(keys::kModeNumber), modes::kMusicMaker);
  EXPECT_TRUE(t.Obj(kPreMenu).Shown());
  EXPECT_FALSE(t.Obj(kMenuLoadingPanel).Shown());
  EXPECT_FALSE(t.Obj(kResolutionPanel).Shown());
}

// The coloring scene's next-mode button leads straight into the memory game.
TEST(AppFlow, NextModeFromColoringStoresModeTwoAtOnceAndLogsTheBalloonSelectionOnceBeforeTheMemoryGame) {
  TestEngine t(Offline());
  DefineAssets(t);
  t.engine.AddSceneSource(scenes::kMemoryGame, GameplayScene({.controller = "MusicMemoryGameHandler"}));
  t.Load(scenes::kColoring, GameplayScene({.controller = "ColorShapeHandler"}));
  t.engine.RunFrames(1);
  t.engine.Trace().Clear();
  const double tap = t.engine.Now();
  ASSERT_TRUE(CallOp(Only(t, kController), "NextMode"));
  // Checked before any time passes, because the mode must be stored by the tap itself and not by
  // the delayed scene change.
  EXPECT_EQ(t.engine.Prefs().GetInt(keys::kModeNumber), modes::kMemoryGame);
  // Passes the event at 4.0 seconds and the scene change that comes after it.
  t.engine.Advance(4.5);
  EXPECT_EQ(AnalyticsEvents(t), std::vector<std::string>{events::kBallonsModeSelected});
  EXPECT_TRUE(AtTimes(TimesWhere(t, "analytics", events::kBallonsModeSelected), {tap + 4.0}));
  ASSERT_EQ(t.engine.SceneName(), scenes::kMemoryGame);
  // The memory game opens with its own loading panel hidden.
  EXPECT_FALSE(t.Obj(kLoadingPanel).Shown());
}

}  // namespace
}  // namespace tb::testing::app
