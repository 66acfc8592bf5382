// The grown-ups' corner on the shipped menu scene: its parental gate played with the pointer, its
// operations, and its preference keys.
#include "app/grownups_corner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/grownups_settings.h"
#include "app/pref_keys.h"
#include "platform/events.h"
#include "platform/media/mixer.h"
#include "platform/media/sound_effects.h"
#include "platform/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_math.h"
#include "test_support.h"

namespace tb::testing {
namespace {

constexpr const char* kLock = "Canvas/PreMenuPanel/GrownUpsLock";
constexpr const char* kGate = "Canvas/GrownUpsGate";
constexpr const char* kCornerPanel = "Canvas/GrownUps";

// Opens the shipped menu scene and drives the corner in two ways: with queued pointer events,
// which go through the lock and the gate as a finger would, or with operations called directly,
// which skip the pointer handling.
class CornerTest : public ::testing::Test {
 protected:
  CornerTest() {
    t.engine.LoadSceneNow("MusicMainMenu");
    t.engine.RunFrames(2);
  }
  GrownUpsCorner& Corner() { return t.Get<GrownUpsCorner>(kLock); }
  // Only queues the event; nothing reacts until a frame runs.
  void Down(Vec2 p) { t.engine.Events().Queue({PointerAction::Down, p}); }
  void Up(Vec2 p) { t.engine.Events().Queue({PointerAction::Up, p}); }
  Vec2 At(const std::string& path) { return ScreenCenter(t.Obj(path)); }
  // Press and release go into separate frames, so the press lasts one frame, far short of a hold.
  void Tap(Vec2 p) {
    Down(p);
    t.engine.Frame();
    Up(p);
    t.engine.Frame();
  }
  // The whole time passes between press and release without movement. The gate needs three
  // seconds, so the tests use 3.1 to open it and 2.8 to fall just short.
  void Hold(const std::string& path, double seconds) {
    Down(At(path));
    t.engine.Advance(seconds);
    Up(At(path));
    t.engine.Frame();
  }
  // The number is the same zero-based index that `GateOrder` returns.
  void TapShape(int shape) { Tap(At(std::string(kGate) + "/Card/Shape" + std::to_string(shape))); }
  // The call must succeed even while the corner is locked, so a refusal shows only in the stored
  // keys and the panels, not here.
  void Call(const char* op, OpArg arg = {}) { ASSERT_TRUE(CallOp(Corner(), op, arg)); }
  TestEngine t;
};

TEST_F(CornerTest, HoldingTheLockThenTappingTheShapesInTheOrderShownOpensTheCorner) {
  EXPECT_FALSE(t.Obj(kGate).Shown());
  Hold(kLock, 3.1);
  ASSERT_TRUE(Corner().GateShowing());
  EXPECT_TRUE(t.Obj(kGate).Shown());
  EXPECT_FALSE(Corner().IsOpen());
  // A copy, so the sequence being tapped stays fixed while the taps change the gate.
  const std::vector<int> order = Corner().GateOrder();
  ASSERT_EQ(order.size(), 3u);
  // Three pairwise checks make sure that no shape is asked for twice.
  EXPECT_NE(order[0], order[1]);
  EXPECT_NE(order[1], order[2]);
  EXPECT_NE(order[0], order[2]);
  // The prompt shows the shapes to tap, in order.
  for (int i = 0; i < 3; ++i) {
    // Prompts are numbered from 1 and the order from 0: "Prompt1" must show the sprite of shape
    // `order[0]`.
    const Image& prompt = t.Get<Image>(std::string(kGate) + "/Card/Prompt" + std::to_string(i + 1) + "/Shape");
    EXPECT_EQ(prompt.sprite, Corner().gateSprites[static_cast<size_t>(order[static_cast<size_t>(i)])]);
  }
  for (int shape : order) TapShape(shape);
  EXPECT_TRUE(Corner().IsOpen());
  EXPECT_TRUE(t.Obj(kCornerPanel).Shown());
  EXPECT_FALSE(t.Obj(kGate).Shown());
  // The explicit `std::string` makes this a string concatenation, as two character pointers cannot
  // be added.
  EXPECT_EQ(t.Get<Text>(std::string(kCornerPanel) + "/Card/Version").GetText(), std::string("Version ") + TINYBAND_VERSION);
}

TEST_F(CornerTest, APressThatIsNotOneHoldOfThreeSecondsLeavesTheGateClosed) {
  Tap(At(kLock));
  Hold(kLock, 2.8);
  EXPECT_FALSE(Corner().GateShowing());
  // A second press inside the first one's three seconds does not inherit its time.
  Hold(kLock, 1.5);
  Hold(kLock, 2.0);
  // The two presses add up to 3.5 s, and three seconds from the first press end during the second.
  // A timer left running after the release would open the gate here.
  EXPECT_FALSE(Corner().GateShowing());
  // A finger that slides off into a drag is no hold either.
  Down(At(kLock));
  t.engine.Frame();
  // The pointer moves 60 units off the centre and then stays down for 3.2 s, so the time alone
  // would be enough.
  t.engine.Events().Queue({PointerAction::Move, At(kLock) + Vec2{0.0f, 60.0f}});
  t.engine.Advance(3.2);
  Up(At(kLock) + Vec2{0.0f, 60.0f});
  t.engine.Frame();
  EXPECT_FALSE(Corner().GateShowing());
}

TEST_F(CornerTest, AWrongShapeClosesTheGateAndTheNextTryStartsWithTheHoldAgain) {
  Hold(kLock, 3.1);
  const std::vector<int> order = Corner().GateOrder();
  TapShape(order[0]);
  EXPECT_TRUE(Corner().GateShowing());
  // The last shape belongs to the sequence but is tapped second, so the gate has to check the
  // position and not just membership.
  const int wrong = order[2];
  TapShape(wrong);
  EXPECT_FALSE(Corner().GateShowing());
  EXPECT_FALSE(t.Obj(kGate).Shown());
  // The rest of the right sequence opens nothing.
  Call("GateTap", order[1]);
  Call("GateTap", order[2]);
  // The gate has closed, so the correct first tap must not be remembered and completed later.
  EXPECT_FALSE(Corner().IsOpen());
  Hold(kLock, 3.1);
  // The order is read again after the new hold, not reused from the failed try.
  for (int shape : Corner().GateOrder()) TapShape(shape);
  EXPECT_TRUE(Corner().IsOpen());
}

TEST_F(CornerTest, TheGateClosesByItselfWhenItsShapesAreNotTapped) {
  Hold(kLock, 3.1);
  ASSERT_TRUE(Corner().GateShowing());
  // Uses the component's own limit, so the test follows a changed setting in the scene.
  t.engine.Advance(Corner().gateSeconds + 0.1);
  EXPECT_FALSE(Corner().GateShowing());
}

TEST_F(CornerTest, TenThousandRandomTapsNeverPassTheGate) {
  // A child's quick taps: half of them on the lock, the others anywhere on the screen, where
  // the gate's shapes appear once it is showing.
  std::mt19937 rng(2024);
  const Vec2 lock = At(kLock);
  std::uniform_real_distribution<float> x(0.0f, static_cast<float>(t.engine.Screen().Width()));
  std::uniform_real_distribution<float> y(0.0f, static_cast<float>(t.engine.Screen().Height()));
  // Zero to four idle frames between taps vary the rhythm.
  std::uniform_int_distribution<int> pause(0, 4);
  std::bernoulli_distribution onLock(0.5);
  // Only taps on the lock and the gate count here: the play button would leave the panel.
  t.Get<Button>("Canvas/PreMenuPanel/PlayButton").SetInteractable(false);
  for (int i = 0; i < 10000; ++i) {
    // Braces evaluate left to right, so x is always drawn before y and the sequence stays
    // reproducible.
    Tap(onLock(rng) ? lock : Vec2{x(rng), y(rng)});
    t.engine.RunFrames(pause(rng));
    // The gate must not even appear, since each press lasts one frame. The assertion stops at the
    // first tap that brings it up.
    ASSERT_FALSE(Corner().GateShowing()) << "tap " << i;
  }
  EXPECT_FALSE(Corner().IsOpen());
  // Confirms that no random tap left the panel, so the lock was on screen at the end of the run.
  EXPECT_TRUE(t.Obj("Canvas/PreMenuPanel").Shown());
}

TEST_F(CornerTest, ItsOperationsDoNothingUntilTheGateIsPassed) {
  Call("SetRelaxed", 1);
  Call("SetEffects", 0);
  Call("SetEffectsVolume", 20);
  Call("SetMusicVolume", 30);
  Call("SetConsent", 1);
  // Gives "ForgetDevice" something to erase; the 4 must survive because the gate was not passed.
  t.engine.Prefs().SetInt(keys::kModeNumber, 4);
  Call("ForgetDevice");
  // Checks for the key itself, as reading a value could not tell an absent key from a stored
  // default.
  for (const char* key : {keys::kGrownupsRelaxed, keys::kGrownupsEffects, keys::kGrownupsEffectsVolume,
                          keys::kGrownupsMusicVolume, keys::kConsentAd})
    EXPECT_FALSE(t.engine.Prefs().HasKey(key)) << key;
  EXPECT_EQ(t.engine.Prefs().GetInt(keys::kModeNumber), 4);
  EXPECT_FALSE(t.Obj(kCornerPanel).Shown());
}

TEST_F(CornerTest, EachSettingIsStoredUnderItsOwnKeyAndShownInTheCorner) {
  // Opens the corner without the hold and the shapes, which have tests of their own.
  Call("PassGate");
  Call("SetRelaxed", 1);
  Call("SetEffects", 0);
  Call("SetEffectsVolume", 20);
  Call("SetMusicVolume", 30);
  Call("SetConsent", 1);
  PreferenceStore& prefs = t.engine.Prefs();
  EXPECT_EQ(prefs.GetInt(keys::kGrownupsRelaxed), 1);
  EXPECT_EQ(prefs.GetInt(keys::kGrownupsEffects), 0);
  EXPECT_EQ(prefs.GetInt(keys::kGrownupsEffectsVolume), 20);
  EXPECT_EQ(prefs.GetInt(keys::kGrownupsMusicVolume), 30);
  EXPECT_EQ(prefs.GetInt(keys::kConsentAd), 1);
  // The registry's dump shows the component's fields, checked here alongside the preferences so
  // that the two cannot drift apart.
  const Json fields = Registry::Global().Find("GrownUpsCorner")->Dump(Corner());
  EXPECT_EQ(fields["open"], true);
  EXPECT_EQ(fields["relaxed"], true);
  EXPECT_EQ(fields["effects"], false);
  EXPECT_EQ(fields["effectsVolume"], 20);
  EXPECT_EQ(fields["musicVolume"], 30);
  EXPECT_EQ(fields["consent"], 1);
  EXPECT_FLOAT_EQ(Corner().musicVolumeSlider.Get()->Value(), 30.0f);
  // Index 1 is the "on" choice and index 0 the "off" one; exactly one of them carries the chosen
  // colour.
  EXPECT_EQ(Corner().relaxedChoice[1].Get()->color, Corner().chosenColor);
  EXPECT_EQ(Corner().relaxedChoice[0].Get()->color, Corner().plainColor);
  // The audio settings take effect at once.
  EXPECT_FALSE(SoundEffects::Of(t.engine).Enabled());
  // Volumes are stored as percentages and applied as fractions: 20 becomes 0.2 for the effects and
  // 30 becomes 0.3 for the music bus.
  EXPECT_FLOAT_EQ(SoundEffects::Of(t.engine).Volume(), 0.2f);
  EXPECT_FLOAT_EQ(AudioMixer::Of(t.engine).BusGain(Bus::Music), 0.3f);
  // Values out of range are refused.
  Call("SetMusicVolume", 101);
  Call("SetRelaxed", 2);
  Call("SetConsent", -1);
  // The refused 101, 2 and -1 leave the earlier values in place; they are neither clamped nor
  // reset to defaults.
  EXPECT_EQ(prefs.GetInt(keys::kGrownupsMusicVolume), 30);
  EXPECT_EQ(prefs.GetInt(keys::kGrownupsRelaxed), 1);
  EXPECT_EQ(prefs.GetInt(keys::kConsentAd), 1);
}

TEST_F(CornerTest, TheVolumeSlidersSetTheirVolumes) {
  Call("PassGate");
  // The slider works in fractions but the key holds a whole number, so 40.4 is stored as 40.
  t.Get<Slider>(std::string(kCornerPanel) + "/Card/EffectsVolume").SetValue(40.4f);
  t.Get<Slider>(std::string(kCornerPanel) + "/Card/MusicVolume").SetValue(0.0f);
  EXPECT_EQ(t.engine.Prefs().GetInt(keys::kGrownupsEffectsVolume), 40);
  // Zero is a real setting and is stored as such, although the default is 100.
  EXPECT_EQ(t.engine.Prefs().GetInt(keys::kGrownupsMusicVolume), 0);
}

TEST_F(CornerTest, ForgettingTheDeviceAsksFirstThenClearsWhatItStored) {
  // Stored before the corner opens, so the later clearing must reach keys that the corner did not
  // write in this session.
  t.engine.Prefs().SetInt(keys::kConsentAd, 1);
  t.engine.Prefs().SetInt(keys::kMemoryTutorialWatched, 1);
  Call("PassGate");
  Call("SetMusicVolume", 10);
  Call("AskForget");
  EXPECT_TRUE(t.Obj(std::string(kCornerPanel) + "/Card/ForgetConfirm").Shown());
  Call("CancelForget");
  // Cancelling leaves everything stored, so asking has to be repeated before the data is cleared.
  EXPECT_EQ(t.engine.Prefs().GetInt(keys::kMemoryTutorialWatched), 1);
  Call("AskForget");
  Call("ForgetDevice");
  // One key each for consent, a tutorial and the corner's own settings, showing that clearing
  // covers more than one group.
  for (const char* key : {keys::kConsentAd, keys::kMemoryTutorialWatched, keys::kGrownupsMusicVolume})
    EXPECT_FALSE(t.engine.Prefs().HasKey(key)) << key;
  EXPECT_FALSE(t.Obj(std::string(kCornerPanel) + "/Card/ForgetConfirm").Shown());
  EXPECT_EQ(Registry::Global().Find("GrownUpsCorner")->Dump(Corner())["musicVolume"], 100);
  // The music returns to full gain at once, without a reload, because the removed key reads as
  // 100.
  EXPECT_FLOAT_EQ(AudioMixer::Of(t.engine).BusGain(Bus::Music), 1.0f);
}

TEST_F(CornerTest, ClosingTheCornerOrLeavingThePreMenuPanelLocksItAgain) {
  Call("PassGate");
  Call("Close");
  EXPECT_FALSE(t.Obj(kCornerPanel).Shown());
  // The operation is called while locked, so the missing key proves that closing took the
  // permission away.
  Call("SetRelaxed", 1);
  EXPECT_FALSE(t.engine.Prefs().HasKey(keys::kGrownupsRelaxed));
  Call("PassGate");
  // Hiding the parent panel has to lock the corner too; showing it again below must not restore
  // access.
  t.Obj("Canvas/PreMenuPanel").Hide();
  EXPECT_FALSE(t.Obj(kCornerPanel).Shown());
  t.Obj("Canvas/PreMenuPanel").Show();
  Call("SetRelaxed", 1);
  EXPECT_FALSE(t.engine.Prefs().HasKey(keys::kGrownupsRelaxed));
}

struct StoredCase {
  const char* key;
  int value;
  // Complete settings, so that a bad key that disturbs one of the other fields is caught as well.
  GrownUpsSettings expected;
};

TEST(GrownUpsSettings, AbsentOrOutOfRangeKeysReadAsTheirDefaults) {
  const GrownUpsSettings d;
  // Copies the defaults and changes one field. The parameter is generic because each caller passes
  // a different lambda.
  auto with = [&](auto change) {
    GrownUpsSettings s = d;
    change(s);
    return s;
  };
  // Valid values at the edge, such as an effects volume of 0, are kept, while 101, -5 or a switch
  // value of 2 or 7 fall back to the default.
  const StoredCase cases[] = {
      {keys::kGrownupsRelaxed, 1, with([](auto& s) { s.relaxed = true; })},
      {keys::kGrownupsRelaxed, 2, d},
      {keys::kGrownupsRelaxed, -1, d},
      {keys::kGrownupsEffects, 0, with([](auto& s) { s.effects = false; })},
      {keys::kGrownupsEffects, 7, d},
      {keys::kGrownupsEffectsVolume, 0, with([](auto& s) { s.effectsVolume = 0; })},
      {keys::kGrownupsEffectsVolume, 101, d},
      {keys::kGrownupsEffectsVolume, -5, d},
      {keys::kGrownupsMusicVolume, 55, with([](auto& s) { s.musicVolume = 55; })},
      {keys::kGrownupsMusicVolume, 1000, d},
  };
  for (const StoredCase& c : cases) {
    // A new engine for each row, so no key carries over. The reading function takes no engine
    // argument, so this one must be alive when it is called.
    TestEngine t;
    t.engine.Prefs().SetInt(c.key, c.value);
    const GrownUpsSettings s = ReadGrownUpsSettings();
    EXPECT_EQ(s.relaxed, c.expected.relaxed) << c.key << "=" << c.value;
    EXPECT_EQ(s.effects, c.expected.effects) << c.key << "=" << c.value;
    EXPECT_EQ(s.effectsVolume, c.expected.effectsVolume) << c.key << "=" << c.value;
    EXPECT_EQ(s.musicVolume, c.expected.musicVolume) << c.key << "=" << c.value;
  }
  TestEngine fresh;
  const GrownUpsSettings s = ReadGrownUpsSettings();
  // Literal values fix the defaults themselves; the table above compares with `d` and would follow
  // any change made to them.
  EXPECT_FALSE(s.relaxed);
  EXPECT_TRUE(s.effects);
  EXPECT_EQ(s.effectsVolume, 100);
  EXPECT_EQ(s.musicVolume, 100);
}

}  // namespace
}  // namespace tb::testing
