/*
 * Puts six tutorial owners through the same checks: the overlay shows on a first visit, is marked
 * as seen at once, and goes away after the owner's delay or on a skip. A case names the owner, its
 * preference key and its delay; from that a matching gameplay scene is built and opened with any
 * preset preferences already stored. The tests then move the clock, reload the scene or call a
 * skip, and compare the overlay with the key. Two further suites show that the portrait and
 * landscape keys are independent and how the coloring controller's two skips treat the stored
 * value.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/pref_keys.h"
#include "app_test_scenes.h"
#include "platform/registry.h"

namespace tb::testing::app {
namespace {

struct TutorialCase {
  // The owner component; the coloring controller carries its overlay itself.
  const char* owner;
  // Preference that reads 1 once the overlay has been shown.
  const char* key;
  // Seconds the overlay stays up when nobody skips it.
  double delay;
};

// GoogleTest finds this by argument-dependent lookup and prints the owner's name in failures
// instead of the raw bytes.
void PrintTo(const TutorialCase& c, std::ostream* os) { *os << c.owner; }

constexpr const char* kColoringOwner = "ColorShapeHandler";

// Each owner in a gameplay scene of its own kind; the coloring controller is the scene's controller.
GameplaySceneOptions SceneFor(const TutorialCase& c) {
  GameplaySceneOptions o;
  // The conversion to `std::string` compares characters; two `const char*` would be compared by
  // address.
  if (std::string(c.owner) == kColoringOwner) {
    o.controller = kColoringOwner;
  } else {
    o.controller = "MusicKeyboardHandler";
    o.tutorialComponent = c.owner;
  }
  return o;
}

struct TutorialScene {
  // `presets`: preference values stored before the scene opens.
  explicit TutorialScene(const TutorialCase& c, std::vector<std::pair<const char*, int>> presets = {})
      : t(Offline()), c(c) {
    DefineAssets(t);
    t.engine.AddSceneSource(scenes::kMainMenu, StubScene());
    // Has to come before the load: by the time it returns, the owner has already decided whether
    // to show the overlay.
    for (const auto& [key, value] : presets) t.engine.Prefs().SetInt(key, value);
    t.engine.AddSceneSource("Gameplay", GameplayScene(SceneFor(c)));
    t.engine.LoadSceneNow("Gameplay");
  }
  // The coloring owner sits on the controller object, the others on an object of their own.
  // Matching by type name picks the owner whatever else the object carries, and a scene without it
  // throws instead of returning a wrong component.
  Component& Owner() {
    const char* path = std::string(c.owner) == kColoringOwner ? kController : "TutorialOwner";
    for (const auto& comp : t.Obj(path).Components())
      if (comp->TypeName() == c.owner) return *comp;
    throw std::runtime_error("no owner");
  }
  // Looks the object up on each call, so it also works after the scene has been reloaded.
  bool Overlay() { return t.Obj(kTutorial).Shown(); }
  int Key() { return t.engine.Prefs().GetInt(c.key); }
  TestEngine t;
  TutorialCase c;
};

class FirstRunTutorialOverlay : public ::testing::TestWithParam<TutorialCase> {};

TEST_P(FirstRunTutorialOverlay, OnTheFirstVisitShowsTheOverlayMarksItSeenAtOnceAndHidesItAfterItsDelay) {
  TutorialScene s(GetParam());
  const double opened = s.t.engine.Now();
  EXPECT_TRUE(s.Overlay());
  EXPECT_EQ(s.Key(), 1);
  // At exactly the delay the overlay is still up; the next frame takes it down.
  s.t.engine.Advance(GetParam().delay);
  EXPECT_TRUE(s.Overlay());
  s.t.engine.RunFrames(1);
  EXPECT_FALSE(s.Overlay());
  std::vector<TimedValue> changes = ValuesOf(s.t, "shown", kTutorial);
  // One change for the showing on entry and one for the hiding, with no flicker between them.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_NEAR(changes[1].t, opened + GetParam().delay, kTraceTolerance);
}

TEST_P(FirstRunTutorialOverlay, ASkipHidesTheOverlayAtOnceAndNothingVisibleHappensWhenTheDelayEnds) {
  TutorialScene s(GetParam());
  s.t.engine.Advance(2.0);
  s.t.engine.Trace().Clear();
  ASSERT_TRUE(CallOp(s.Owner(), "SkiptTutorial"));
  EXPECT_FALSE(s.Overlay());
  EXPECT_EQ(s.Key(), 1);
  // The skip came at 2 s, so a whole further delay runs past the original end: for a 5 s owner the
  // clock reaches 7 s. The single trace line is then the skip's own hiding.
  s.t.engine.Advance(GetParam().delay);
  EXPECT_FALSE(s.Overlay());
  EXPECT_EQ(ValuesOf(s.t, "shown", kTutorial).size(), 1u);
}

TEST_P(FirstRunTutorialOverlay, OnASecondVisitTheOverlayIsHiddenFromTheStart) {
  TutorialScene s(GetParam());
  s.t.engine.Advance(GetParam().delay + 1.0);
  s.t.engine.LoadScene("Gameplay");
  s.t.engine.RunFrames(1);
  // Discards the lines of the first visit and of the reload, leaving only what happens while the
  // second visit runs.
  s.t.engine.Trace().Clear();
  s.t.engine.Advance(GetParam().delay + 1.0);
  EXPECT_FALSE(s.Overlay());
  EXPECT_TRUE(ValuesOf(s.t, "shown", kTutorial).empty());
  EXPECT_EQ(s.Key(), 1);
}

TEST_P(FirstRunTutorialOverlay, HidesAnOverlayThatTheSceneShowsOnceItWasSeen) {
  TutorialCase c = GetParam();
  TestEngine t(Offline());
  DefineAssets(t);
  t.engine.Prefs().SetInt(c.key, 1);
  // The scene is edited as JSON so that the overlay starts visible, which the shared helper cannot
  // do. The index relies on the third root object being the parent of "Tutorial".
  Json scene = Json::parse(GameplayScene(SceneFor(c)));
  for (Json& child : scene["objects"][2]["children"])
    if (child["name"] == "Tutorial") child["shown"] = true;
  t.Load("Gameplay", scene.dump());
  EXPECT_FALSE(t.Obj(kTutorial).Shown());
}

TEST_P(FirstRunTutorialOverlay, LeavingTheSceneWhileTheOverlayIsUpStillCountsAsSeen) {
  TutorialScene s(GetParam());
  // Three seconds is shorter than every delay in the table, so the overlay is still up when the
  // scene is left.
  s.t.engine.Advance(3.0);
  ASSERT_TRUE(s.Overlay());
  s.t.engine.LoadScene(scenes::kMainMenu);
  s.t.engine.RunFrames(1);
  s.t.engine.LoadScene("Gameplay");
  s.t.engine.RunFrames(1);
  EXPECT_FALSE(s.Overlay());
  EXPECT_EQ(s.Key(), 1);
}

// Every test above runs once per row, with delays from 5 to 10 s, so new checks must not assume
// one fixed length.
INSTANTIATE_TEST_SUITE_P(
    EveryOwner, FirstRunTutorialOverlay,
    ::testing::Values(TutorialCase{"tambolytutorial", keys::kTambolyPortraitTutorialWatched, 5.0},
                      TutorialCase{"TambolyLandscapeTutorial", keys::kTambolyLandscapeTutorialWatched, 8.0},
                      TutorialCase{"memorytutorial", keys::kMemoryTutorialWatched, 8.0},
                      TutorialCase{"keyboardtutorial", keys::kKeyboardTutorialWatched, 5.0},
                      TutorialCase{"volumechangertutorial", keys::kVolumeChangerTutorialWatched, 10.0},
                      TutorialCase{kColoringOwner, keys::kColorTutorialWatched, 5.0}),
    [](const ::testing::TestParamInfo<TutorialCase>& info) { return std::string(info.param.owner); });

TEST(FirstRunTutorialKeys, SeeingThePortraitMusicMakerTutorialDoesNotSuppressTheLandscapeOne) {
  TutorialScene portrait({"tambolytutorial", keys::kTambolyPortraitTutorialWatched, 5.0});
  portrait.t.engine.Advance(6.0);
  const int portraitSeen = portrait.Key();
  ASSERT_EQ(portraitSeen, 1);

  // A second engine starts with the value the first one stored, as if both scenes were opened on
  // one device.
  TutorialScene landscape({"TambolyLandscapeTutorial", keys::kTambolyLandscapeTutorialWatched, 8.0},
                          {{keys::kTambolyPortraitTutorialWatched, portraitSeen}});
  EXPECT_TRUE(landscape.Overlay());
  EXPECT_EQ(landscape.Key(), 1);
  landscape.t.engine.Advance(8.0);
  EXPECT_TRUE(landscape.Overlay());
  landscape.t.engine.RunFrames(1);
  EXPECT_FALSE(landscape.Overlay());
}

struct ColoringSkipCase {
  const char* op;
  // Value put in the key just before the skip, replacing the 1 that opening the scene wrote.
  int stored;
  int keyAfter;
};

class ColoringTutorialSkip : public ::testing::TestWithParam<ColoringSkipCase> {};

TEST_P(ColoringTutorialSkip, HidesTheOverlayAndLeavesTheKeyAsItsRuleSays) {
  const ColoringSkipCase& c = GetParam();
  TutorialScene s({kColoringOwner, keys::kColorTutorialWatched, 5.0});
  s.t.engine.Prefs().SetInt(keys::kColorTutorialWatched, c.stored);
  // Shown again by hand, so that the skip has an overlay to hide whatever value is stored.
  s.t.Obj(kTutorial).Show();
  ASSERT_TRUE(CallOp(s.Owner(), c.op));
  EXPECT_FALSE(s.Overlay());
  EXPECT_EQ(s.Key(), c.keyAfter);
}

// Only a stored 2 tells the skips apart: "SkiptTutorial" writes 1 over it, while
// "SkipTutorialColor" leaves it at 2. From 0 both end at 1.
INSTANTIATE_TEST_SUITE_P(BothSkips, ColoringTutorialSkip,
                         ::testing::Values(ColoringSkipCase{"SkiptTutorial", 0, 1},
                                           ColoringSkipCase{"SkipTutorialColor", 0, 1},
                                           ColoringSkipCase{"SkiptTutorial", 1, 1},
                                           ColoringSkipCase{"SkipTutorialColor", 1, 1},
                                           ColoringSkipCase{"SkiptTutorial", 2, 1},
                                           ColoringSkipCase{"SkipTutorialColor", 2, 2}),
                         [](const ::testing::TestParamInfo<ColoringSkipCase>& info) {
                           return std::string(info.param.op) + "_Holding" + std::to_string(info.param.stored);
                         });

}  // namespace
}  // namespace tb::testing::app
