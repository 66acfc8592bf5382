/*
 * Runs one set of settings-panel checks against four controller classes: tint levels, background
 * toggle, interstitials on closing, and the music reset. A templated scene helper places the
 * controller under test in a gameplay scene and reads back the background, button and label that
 * it changes. Operations are called by name, and their effect is judged from the scene, the
 * controller's index or the trace. A separate table fixes the order in which the registry lists
 * each controller's fields, which differs between the controllers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/color_shape_handler.h"
#include "app/music_keyboard_handler.h"
#include "app/music_memory_game_handler.h"
#include "app/tamboly_gameplay_handler.h"
#include "app_test_scenes.h"
#include "modes/music_maker/music_dropable.h"
#include "platform/registry.h"
#include "platform/ui/image.h"

namespace tb::testing::app {
namespace {

template <class Controller>
struct SettingsScene {
  // Taking the name from the registry by type ties the scene's controller to the template
  // argument.
  static std::string Name() { return Registry::Global().Find(typeid(Controller))->name; }

  // The options are taken by value because the controller name is overwritten here; a caller sets
  // only the colours, labels and the rest. The scene is registered under a name so that a test can
  // load it a second time.
  explicit SettingsScene(GameplaySceneOptions options = {}) : t(Offline()) {
    DefineAssets(t);
    t.engine.AddSceneSource(scenes::kMainMenu, StubScene());
    options.controller = Name();
    t.engine.AddSceneSource("Gameplay", GameplayScene(options));
    t.engine.LoadSceneNow("Gameplay");
    // Before its first frame the controller puts level 0 on show.
    t.engine.RunFrames(1);
  }
  // Fetched anew on each call, since a reload replaces the controller and a kept reference would
  // dangle.
  Controller& C() { return t.Get<Controller>(kController); }
  Color BackgroundColor() { return t.Get<Image>(kBackground).color; }
  Color ButtonColor() { return t.Get<Image>(kOpacityButton).color; }
  std::string Label() { return t.Get<Text>(kOpacityText).GetText(); }
  TestEngine t;
};

// Holds nothing, because the scene options differ from test to test and each test builds its own
// scene.
template <class Controller>
class GameplaySettings : public ::testing::Test {};

using Controllers =
    ::testing::Types<TambolyGameplayHandler, ColorShapeHandler, MusicMemoryGameHandler, MusicKeyboardHandler>;
struct ControllerNames {
  template <class T>
  static std::string GetName(int) {
    // Failures then carry the controller's registered name instead of a type index; the integer
    // argument is not needed.
    return SettingsScene<T>::Name();
  }
};
TYPED_TEST_SUITE(GameplaySettings, Controllers, ControllerNames);

// The three levels differ in both colour and label, so an index that is off by one shows up in
// every check.
const std::vector<Color> kThree{{1, 1, 1, 1}, {1, 0.5f, 0.5f, 0.6f}, {0.2f, 0.2f, 1, 0.3f}};
const std::vector<std::string> kThreeLabels{"full", "soft", "faint"};

// Writes each colour as an array in the order red, green, blue, alpha.
Json ColorsJson(const std::vector<Color>& colors) {
  Json out = Json::array();
  for (const Color& c : colors) out.push_back({c.r, c.g, c.b, c.a});
  return out;
}

TYPED_TEST(GameplaySettings, StartsOnLevelZeroAndCyclesThreeTintLevelsOneTwoZeroOne) {
  SettingsScene<TypeParam> s({.colors = ColorsJson(kThree), .labels = kThreeLabels});
  EXPECT_EQ(s.C().CurrentIndex(), 0);
  EXPECT_EQ(s.BackgroundColor(), kThree[0]);
  EXPECT_EQ(s.ButtonColor(), kThree[0]);
  EXPECT_EQ(s.Label(), kThreeLabels[0]);
  // Starting from 0, four presses give 1, 2, 0, 1: the third wraps past the last level and the
  // fourth shows that the cycle goes on.
  for (int expected : {1, 2, 0, 1}) {
    ASSERT_TRUE(CallOp(s.C(), "ChangeOpacity"));
    EXPECT_EQ(s.C().CurrentIndex(), expected);
    EXPECT_EQ(s.BackgroundColor(), kThree[static_cast<size_t>(expected)]);
    EXPECT_EQ(s.ButtonColor(), kThree[static_cast<size_t>(expected)]);
    EXPECT_EQ(s.Label(), kThreeLabels[static_cast<size_t>(expected)]);
  }
}

TYPED_TEST(GameplaySettings, KeepsLevelZeroWithASingleColour) {
  const Color only{0.4f, 0.8f, 0.4f, 0.5f};
  // There are two labels but one colour. The number of colours sets the length of the cycle, so
  // "unused" must never appear.
  SettingsScene<TypeParam> s({.colors = ColorsJson({only}), .labels = Json::array({"half", "unused"})});
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(CallOp(s.C(), "ChangeOpacity"));
    EXPECT_EQ(s.C().CurrentIndex(), 0);
    EXPECT_EQ(s.BackgroundColor(), only);
    EXPECT_EQ(s.ButtonColor(), only);
    EXPECT_EQ(s.Label(), "half");
  }
}

TYPED_TEST(GameplaySettings, ReEnteringTheSceneStartsAgainOnLevelZero) {
  SettingsScene<TypeParam> s({.colors = ColorsJson(kThree), .labels = kThreeLabels});
  ASSERT_TRUE(CallOp(s.C(), "ChangeOpacity"));
  ASSERT_EQ(s.BackgroundColor(), kThree[1]);
  s.t.engine.LoadScene("Gameplay");
  // Two frames, against one in the helper's constructor: `LoadScene` only requests the change, and
  // the new controller then needs its first frame to show level 0.
  s.t.engine.RunFrames(2);
  EXPECT_EQ(s.C().CurrentIndex(), 0);
  EXPECT_EQ(s.BackgroundColor(), kThree[0]);
  EXPECT_EQ(s.Label(), kThreeLabels[0]);
}

TYPED_TEST(GameplaySettings, TheToggleSwapsTheBackgroundAndTheOffMarker) {
  SettingsScene<TypeParam> s;
  // The `template` keyword is required because the type of `s` depends on the test's type
  // parameter.
  Toggle& toggle = s.t.template Get<Toggle>(kBgToggle);
  Image& background = s.t.template Get<Image>(kBackground);
  toggle.SetIsOn(true);
  // Stops before the dereference below if no sprite was set.
  ASSERT_TRUE(background.sprite);
  EXPECT_EQ(background.sprite->name, "bgOther");
  EXPECT_FALSE(s.t.Obj(kToggleOff).Shown());
  toggle.SetIsOn(false);
  ASSERT_TRUE(background.sprite);
  EXPECT_EQ(background.sprite->name, "bgDefault");
  EXPECT_TRUE(s.t.Obj(kToggleOff).Shown());
}

TYPED_TEST(GameplaySettings, ClosingThePanelRequestsAnInterstitialEveryTimeAndOpeningItNone) {
  SettingsScene<TypeParam> s;
  // Removes anything traced while the scene loaded, so the counts start at zero.
  s.t.engine.Trace().Clear();
  std::vector<double> closes;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(CallOp(s.C(), "EnableSetting"));
    EXPECT_TRUE(s.t.Obj(kSettingPanel).Shown());
    // Opening must add no request: the count is still 0 in the first round and 1 in the second,
    // equal to the closes so far.
    EXPECT_EQ(ServiceCalls(s.t, "ShowInterstitial").size(), closes.size());
    s.t.engine.Advance(1.0);
    // Recorded right before the close with no frame between, so each request is expected at
    // exactly this time.
    closes.push_back(s.t.engine.Now());
    ASSERT_TRUE(CallOp(s.C(), "DisableSettingPanel"));
    EXPECT_FALSE(s.t.Obj(kSettingPanel).Shown());
    s.t.engine.Advance(1.0);
  }
  EXPECT_TRUE(AtTimes(ServiceCalls(s.t, "ShowInterstitial"), closes));
}

TYPED_TEST(GameplaySettings, TheMusicResetClearsTheRegisteredStageSlotAndNothingWithoutOne) {
  SettingsScene<TypeParam> s;
  SceneObject& canvas = s.t.Obj("Canvas");
  SceneObject& character = canvas.CreateChild("Character");
  SceneObject& bar = canvas.CreateChild("ActionBar");
  // A filled slot with a visible action bar, built by hand and not yet registered, so the first
  // reset should not reach it.
  MusicDropable& slot = canvas.CreateChild("Slot").template AddComponent<MusicDropable>();
  slot.filled = true;
  slot.currentChild.Set(&character);
  slot.actionBar.Set(&bar);

  ASSERT_TRUE(CallOp(s.C(), "ResetMusic"));
  // Without a registered slot the reset still succeeds as a call, but this one keeps its state.
  EXPECT_TRUE(slot.filled);
  EXPECT_TRUE(bar.Shown());

  // The controller finds the slot through this shared instance; from here the same operation
  // empties it and hides its bar.
  MusicDropable::Instance.Set(&slot);
  ASSERT_TRUE(CallOp(s.C(), "ResetMusic"));
  EXPECT_FALSE(slot.filled);
  EXPECT_FALSE(bar.Shown());
}

// The registry lists each controller's fields in the controller's own declared order.
struct FieldOrderCase {
  const char* controller;
  // Names in the exact order expected, so a moved field fails the test just as a missing one does.
  std::vector<std::string> fields;
};

class ControllerFieldOrder : public ::testing::TestWithParam<FieldOrderCase> {};

TEST_P(ControllerFieldOrder, ListsTheFieldsInTheControllersDeclaredOrder) {
  const TypeDesc* desc = Registry::Global().Find(GetParam().controller);
  // Ends the test on an unknown name before the descriptor is dereferenced.
  ASSERT_NE(desc, nullptr);
  std::vector<std::string> names;
  for (const FieldDesc& f : desc->fields) names.push_back(f.name);
  EXPECT_EQ(names, GetParam().fields);
}

// The shared fields do not sit in one common order: "bgmusic" comes first for the keyboard
// controller but near the end for the memory game, and "opacityButton" is followed by the grids in
// the coloring one.
INSTANTIATE_TEST_SUITE_P(
    FourControllers, ControllerFieldOrder,
    ::testing::Values(
        FieldOrderCase{"TambolyGameplayHandler",
                       {"settingPanel", "mainbgpanel", "sceneLoadingPanel", "defaultbg", "otherbg", "bgtoggle",
                        "toggleoffImage", "opacityColors", "opacityTexts", "opacityText", "currentIndex",
                        "opacityButton"}},
        FieldOrderCase{"ColorShapeHandler",
                       {"settingPanel", "mainbgpanel", "sceneLoadingPanel", "defaultbg", "otherbg", "bgtoggle",
                        "toggleoffImage", "opacityColors", "opacityTexts", "opacityText", "currentIndex",
                        "opacityButton", "grids", "gridIndex", "bgmusic", "tutorial"}},
        FieldOrderCase{"MusicMemoryGameHandler",
                       {"sceneLoadingPanel", "settingPanel", "mainbgpanel", "losepanel", "winpanel", "defaultbg",
                        "otherbg", "bgtoggle", "toggleoffImage", "opacityColors", "opacityTexts", "opacityText",
                        "currentIndex", "grids", "gridIndex", "bgmusic", "opacityButton"}},
        FieldOrderCase{"MusicKeyboardHandler",
                       {"bgmusic", "settingPanel", "mainbgpanel", "sceneLoadingPanel", "defaultbg", "otherbg",
                        "bgtoggle", "toggleoffImage", "opacityColors", "opacityTexts", "opacityText", "currentIndex",
                        "opacityButton"}}),
    [](const ::testing::TestParamInfo<FieldOrderCase>& info) { return std::string(info.param.controller); });

}  // namespace
}  // namespace tb::testing::app
