/*
 * Checks how each gameplay controller leaves its scene, as a table of cases run through one
 * parameterised test. A NavCase names a controller, an operation and a screen shape, and gives the
 * expected time of each effect in seconds from the tap. The test opens a gameplay scene with that
 * controller, calls the operation, stops just before the expected load, runs the loading frame and
 * then compares the whole trace with the case. Effects that a case leaves empty are checked too:
 * they must not occur.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "app/pref_keys.h"
#include "app_test_scenes.h"
#include "platform/registry.h"

namespace tb::testing::app {
namespace {

// CaseName uses these values as indexes into its list of names, so the order here and there must
// stay the same.
enum class ScreenShape { Portrait, Landscape, Square };

// One row of the timeline table. The rows are filled by position, so moving or inserting a field
// shifts the meaning of the values after it.
struct NavCase {
  const char* controller;
  const char* op;
  ScreenShape screen;
  // Expected right after the tap and again just before the load: a panel that is hidden at first
  // must not appear in between.
  bool loadingPanelAtOnce;
  std::optional<double> interstitialAt;
  std::optional<double> portraitAt;
  // When the flag that the main menu reads on opening is written as 1.
  std::optional<double> flagAt;
  const char* event;  // nullptr: none
  // Used only when an event is named.
  std::optional<double> eventAt;
  const char* logLine;  // nullptr: none
  const char* scene;
  double sceneAt;
  // Frames after `sceneAt` (a 0-second wait resumes on the next frame).
  int sceneFramesLater;
  // "ModeNumber" after the tap; nullopt: left as it was.
  std::optional<int> modeNumber;
  // Screen orientation on the last frame before the load. In landscape it is true for the memory
  // and keyboard controllers, which do not turn the screen back, and false for the other two,
  // which do.
  bool landscapeAtLoad;
};

constexpr const char* kTamboly = "TambolyGameplayHandler";
constexpr const char* kColor = "ColorShapeHandler";
constexpr const char* kMemory = "MusicMemoryGameHandler";
constexpr const char* kKeyboard = "MusicKeyboardHandler";
// Stored before the scene opens, so a case without a mode number can show that the operation left
// the preference alone.
constexpr int kModeBefore = 4;

// GoogleTest finds this by argument-dependent lookup and prints, say, "ColorShapeHandler.NextMode"
// instead of the raw bytes of the struct.
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.controller << "." << c.op; }

// Builds names such as "ColorShapeHandler_BackToHome_Square". They must be unique, so a
// controller, operation and shape can appear together in one row only.
std::string CaseName(const ::testing::TestParamInfo<NavCase>& info) {
  const char* shape[] = {"Portrait", "Landscape", "Square"};
  return std::string(info.param.controller) + "_" + info.param.op + "_" + shape[static_cast<int>(info.param.screen)];
}

class SceneNavigation : public ::testing::TestWithParam<NavCase> {};

// An example is NextMode1 of the first controller in landscape: at the tap the panel opens, the
// mode number changes and the screen turns to portrait; the interstitial follows at 3 s; flag,
// event and main menu load all come at 4 s.
TEST_P(SceneNavigation, LeavesTheSceneWithTheWaitsInterstitialsOrientationFlagAndEventOfItsController) {
  const NavCase& c = GetParam();
  // Gives 540 by 960 for portrait, 960 by 540 for landscape and 720 by 720 for square. The table's
  // square rows expect the same as the portrait ones.
  const int width = c.screen == ScreenShape::Landscape ? 960 : c.screen == ScreenShape::Square ? 720 : 540;
  const int height = c.screen == ScreenShape::Landscape ? 540 : c.screen == ScreenShape::Square ? 720 : 960;
  TestEngine t(Offline(width, height));
  DefineAssets(t);
  // The main menu and the memory game are the only destinations in the table; a row with another
  // target would need its own stub here.
  t.engine.AddSceneSource(scenes::kMainMenu, StubScene());
  t.engine.AddSceneSource(scenes::kMemoryGame, StubScene());
  // Set before the scene opens, so the keyboard controller's own play event stays out.
  t.engine.Prefs().SetInt(keys::kModeNumber, kModeBefore);
  t.Load("Gameplay", GameplayScene({.controller = c.controller}));
  // The ad service registers before its first frame.
  t.engine.RunFrames(1);
  t.engine.Trace().Clear();
  // Called between frames: the clock already reads the next frame's time.
  const double tap = t.engine.Now();
  ASSERT_TRUE(CallOp(*t.Obj(kController).Components().front(), c.op));

  EXPECT_EQ(t.Obj(kLoadingPanel).Shown(), c.loadingPanelAtOnce);
  EXPECT_EQ(t.engine.Prefs().GetInt(keys::kModeNumber), c.modeNumber.value_or(kModeBefore));

  // A row with 3.0 and one extra frame loads one frame after 3 s, while a row with 3.5 and none
  // loads on the 3.5 s frame itself.
  const double sceneTime = tap + c.sceneAt + c.sceneFramesLater * kFrame;
  // Up to the frame before the load, the scene is still there and its loading panel as it was.
  t.engine.Advance(sceneTime - tap);
  EXPECT_EQ(t.engine.SceneName(), "Gameplay");
  EXPECT_EQ(t.Obj(kLoadingPanel).Shown(), c.loadingPanelAtOnce);
  EXPECT_EQ(t.engine.Screen().IsLandscape(), c.landscapeAtLoad);
  // Runs the frame that carries the expected load time; the scene must change on this one, neither
  // earlier nor later.
  t.engine.RunFrames(1);
  EXPECT_EQ(t.engine.SceneName(), c.scene);
  EXPECT_TRUE(AtTimes(TimesWhere(t, "scene", c.scene), {sceneTime}));
  // Three more seconds give anything still waiting from the old scene a chance to load again,
  // which the count below would reveal.
  t.engine.Advance(3.0);
  EXPECT_EQ(Lines(t, "scene").size(), 1u);

  // Turns an expected offset into a list of absolute times: 3.0 becomes one entry at tap plus 3,
  // and no value becomes an empty list, which requires that the effect did not happen.
  auto expected = [tap](std::optional<double> at) {
    return at ? std::vector<double>{tap + *at} : std::vector<double>{};
  };
  EXPECT_TRUE(AtTimes(ServiceCalls(t, "ShowInterstitial"), expected(c.interstitialAt))) << "interstitial";
  EXPECT_TRUE(AtTimes(TimesWhere(t, "orientation", "portrait"), expected(c.portraitAt))) << "orientation";
  EXPECT_TRUE(TimesWhere(t, "orientation", "landscape-left").empty());
  std::vector<double> flagWrites;
  for (const TimedValue& v : ValuesOf(t, "pref", keys::kLandscapeToResolutionPanel)) {
    // Each write has to be 1, and the collected times must match too, so an additional write also
    // fails.
    EXPECT_EQ(v.value, 1);
    flagWrites.push_back(v.t);
  }
  EXPECT_TRUE(AtTimes(flagWrites, expected(c.flagAt))) << "flag";
  if (c.event) {
    // Compares the complete list of events, so a second event fails even if the wanted one was
    // logged.
    EXPECT_EQ(AnalyticsEvents(t), std::vector<std::string>{c.event});
    EXPECT_TRUE(AtTimes(TimesWhere(t, "analytics", c.event), expected(c.eventAt))) << "event";
  } else {
    EXPECT_TRUE(AnalyticsEvents(t).empty());
  }
  // Both lines are counted in every case: the expected one must appear once and the other not at
  // all. This tells which branch BackToHome took, as a square screen logs the same line as
  // portrait.
  for (const char* line : {"working0", "working00"}) {
    const bool wanted = c.logLine && std::string(c.logLine) == line;
    EXPECT_EQ(TimesWhere(t, "log", line).size(), wanted ? 1u : 0u) << line;
  }
}

// The timeline of every way out of a gameplay scene, times in seconds from the tap.
INSTANTIATE_TEST_SUITE_P(
    EveryWayOut, SceneNavigation,
    ::testing::Values(
        // controller, op, screen, panel, interstitial, portrait, flag, event, at, log, scene, at, +frames, mode, landscape at load
        NavCase{kTamboly, "GameplayHome", ScreenShape::Portrait, true, 3.0, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.5, 0, {}, false},
        NavCase{kTamboly, "GameplayHome", ScreenShape::Landscape, true, 3.0, 3.0, 3.0, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.5, 0, {}, false},
        NavCase{kTamboly, "GameplayHome", ScreenShape::Square, true, 3.0, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.5, 0, {}, false},
        NavCase{kTamboly, "BackToHome", ScreenShape::Portrait, false, {}, {}, {}, nullptr, {}, "working00",
                scenes::kMainMenu, 0.5, 0, {}, false},
        NavCase{kTamboly, "BackToHome", ScreenShape::Landscape, false, {}, 0.0, 0.0, nullptr, {}, "working0",
                scenes::kMainMenu, 0.5, 0, {}, false},
        NavCase{kTamboly, "BackToHome", ScreenShape::Square, false, {}, {}, {}, nullptr, {}, "working00",
                scenes::kMainMenu, 0.5, 0, {}, false},
        NavCase{kTamboly, "NextMode1", ScreenShape::Portrait, true, 3.0, {}, 4.0, events::kTambolyModeSelected, 4.0,
                nullptr, scenes::kMainMenu, 4.0, 0, modes::kMusicMaker, false},
        NavCase{kTamboly, "NextMode1", ScreenShape::Landscape, true, 3.0, 0.0, 4.0, events::kTambolyModeSelected, 4.0,
                nullptr, scenes::kMainMenu, 4.0, 0, modes::kMusicMaker, false},
        NavCase{kTamboly, "NextMode", ScreenShape::Portrait, true, 3.0, {}, {}, events::kBallonsModeSelected, 4.0,
                nullptr, scenes::kMemoryGame, 4.0, 0, modes::kMemoryGame, false},
        NavCase{kTamboly, "NextMode", ScreenShape::Landscape, true, 3.0, 0.0, {}, events::kBallonsModeSelected, 4.0,
                nullptr, scenes::kMemoryGame, 4.0, 0, modes::kMemoryGame, false},
        NavCase{kColor, "GameplayHome", ScreenShape::Portrait, true, 3.0, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.0, 1, {}, false},
        NavCase{kColor, "GameplayHome", ScreenShape::Landscape, true, 3.0, 3.0, 3.0, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.0, 1, {}, false},
        NavCase{kColor, "BackToHome", ScreenShape::Portrait, false, {}, {}, {}, nullptr, {}, "working00",
                scenes::kMainMenu, 0.0, 0, {}, false},
        NavCase{kColor, "BackToHome", ScreenShape::Landscape, false, {}, 0.0, 0.0, nullptr, {}, "working0",
                scenes::kMainMenu, 0.0, 0, {}, false},
        NavCase{kColor, "BackToHome", ScreenShape::Square, false, {}, {}, {}, nullptr, {}, "working00",
                scenes::kMainMenu, 0.0, 0, {}, false},
        NavCase{kColor, "NextMode1", ScreenShape::Portrait, true, 3.0, {}, 4.0, events::kTambolyModeSelected, 4.0,
                nullptr, scenes::kMainMenu, 4.0, 0, modes::kMusicMaker, false},
        NavCase{kColor, "NextMode1", ScreenShape::Landscape, true, 3.0, 0.0, 4.0, events::kTambolyModeSelected, 4.0,
                nullptr, scenes::kMainMenu, 4.0, 0, modes::kMusicMaker, false},
        NavCase{kColor, "NextMode", ScreenShape::Portrait, true, 3.0, {}, {}, events::kBallonsModeSelected, 4.0,
                nullptr, scenes::kMemoryGame, 4.0, 0, modes::kMemoryGame, false},
        NavCase{kColor, "NextMode", ScreenShape::Landscape, true, 3.0, 0.0, {}, events::kBallonsModeSelected, 4.0,
                nullptr, scenes::kMemoryGame, 4.0, 0, modes::kMemoryGame, false},
        NavCase{kMemory, "GameplayHome", ScreenShape::Portrait, true, 3.0, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.0, 1, {}, false},
        NavCase{kMemory, "GameplayHome", ScreenShape::Landscape, true, 3.0, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.0, 1, {}, true},
        NavCase{kMemory, "BackToHome", ScreenShape::Portrait, true, {}, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.0, 1, {}, false},
        NavCase{kMemory, "BackToHome", ScreenShape::Landscape, true, {}, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.0, 1, {}, true},
        NavCase{kKeyboard, "GameplayHome", ScreenShape::Portrait, true, 3.0, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.0, 1, {}, false},
        NavCase{kKeyboard, "GameplayHome", ScreenShape::Landscape, true, 3.0, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 3.0, 1, {}, true},
        NavCase{kKeyboard, "BackToHome", ScreenShape::Portrait, false, {}, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 0.0, 0, {}, false},
        NavCase{kKeyboard, "BackToHome", ScreenShape::Landscape, false, {}, {}, {}, nullptr, {}, nullptr,
                scenes::kMainMenu, 0.0, 0, {}, true}),
    CaseName);

}  // namespace
}  // namespace tb::testing::app
