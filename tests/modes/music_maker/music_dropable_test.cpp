/*
 * Checks the slots of the music stage: taking over a dropped character, refusing a second one,
 * muting and clearing. A drop gives the slot the character's picture and dance and starts its
 * beat; clearing undoes that and frees the character. The shared MusicDropable::Instance names the
 * most recently filled slot that still holds a character, and a reset empties the stage by
 * following it. Several tests count log and trace lines, so changing the wording of a slot's
 * messages breaks them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "music_stage_fixture.h"
#include "platform/ui/button.h"

namespace tb::music_test {
namespace {

// Must match the slot's log text, because the tests look lines up by it.
constexpr const char* kAlreadyFilled = "Slot is already filled! Returning the object to its original position.";
constexpr const char* kIdleMissing = "Idle animation controller is null! Keeping the current animation.";

class MusicSlot : public StageTest {
 protected:
  // Counts starts of a beat in the audio trace since LoadStage cleared it. IsPlaying alone would
  // miss a beat that was stopped and started again.
  size_t PlaysOf(const std::string& name) {
    size_t n = 0;
    for (const auto& line : t.engine.Trace().Of("audio"))
      if (line["audio"] == Char(name) && line.value("state", "") == "playing") ++n;
    return n;
  }
  // A touch on the music button, which the player only reaches while the action bar shows.
  void PressMusicButton(int slot) {
    // A failed ASSERT here returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(ActionBarShown(slot));
    TapAt(ScreenOf(SlotPath(slot) + "/ActionBar/MusicButton"));
  }
};

struct LookCase {
  int startLook;
  const char* look;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << "start look " << c.startLook; }

class MusicSlotCreation : public MusicSlot, public ::testing::WithParamInterface<LookCase> {};

// The scene gives the button the music_on picture in both cases, so start look 1 is the one that
// shows creation applying the index.
TEST_P(MusicSlotCreation, TakesItsEmptyLookAndShowsTheMusicButtonEntryItStartsWith) {
  StageOptions o;
  o.startLook = GetParam().startLook;
  LoadStage(o);
  MusicDropable& slot = Slot(2);
  EXPECT_EQ(slot.dropimageComponent.Get(), &t.Get<Image>(SlotPath(2)));
  EXPECT_EQ(slot.dropAnimator.Get(), &t.Get<Animator>(SlotPath(2)));
  EXPECT_EQ(slot.originalImage, SpriteNamed("slot_empty"));
  EXPECT_EQ(slot.originaldropAnimatorController, ControllerNamed("slot_idle"));
  EXPECT_EQ(MusicButtonLook(2), SpriteNamed(GetParam().look));
  EXPECT_FALSE(slot.filled);
  EXPECT_EQ(t.engine.Log().Count("Animator component not found on this object!"), 0u);
}

INSTANTIATE_TEST_SUITE_P(StartLooks, MusicSlotCreation,
                         ::testing::Values(LookCase{0, "music_on"}, LookCase{1, "music_off"}));

TEST_F(MusicSlot, ACharacterDroppedOnAFreeSlotTakesItOver) {
  LoadStage();
  Place("drum", 2);
  MusicDropable& slot = Slot(2);
  EXPECT_TRUE(slot.filled);
  EXPECT_EQ(slot.currentChild.Get(), &t.Obj(Char("drum")));
  EXPECT_EQ(SlotPicture(2), SpriteNamed("drum"));
  EXPECT_EQ(SlotAnimation(2), ControllerNamed("drum_dance"));
  EXPECT_TRUE(ActionBarShown(2));
  EXPECT_EQ(MusicButtonLook(2), SpriteNamed("music_on"));
  EXPECT_TRUE(Beat("drum").IsPlaying());
  EXPECT_EQ(PlaysOf("drum"), 1u);
  EXPECT_EQ(MusicDropable::Instance.Get(), &slot);
  // The other slots are untouched.
  EXPECT_FALSE(Slot(1).filled);
  EXPECT_EQ(SlotPicture(1), SpriteNamed("slot_empty"));
  EXPECT_FALSE(ActionBarShown(1));
  for (int n = 1; n <= 3; ++n) ExpectFilledMatchesChild(n);
}

TEST_F(MusicSlot, ACharacterWithoutDanceOrBeatIsPlacedSilentlyAndTheIdleAnimationStays) {
  LoadStage();
  Place("rattle", 1);
  EXPECT_TRUE(Slot(1).filled);
  EXPECT_EQ(SlotPicture(1), SpriteNamed("rattle"));
  // The rattle names no dance controller, so the slot keeps slot_idle rather than losing its
  // animation.
  EXPECT_EQ(SlotAnimation(1), ControllerNamed("slot_idle"));
  EXPECT_FALSE(Dragable("rattle").Enabled());
  EXPECT_TRUE(AudioMixer::Of(t.engine).Voices().empty());
  Tap(1);
  EXPECT_FALSE(Slot(1).filled);
  EXPECT_TRUE(Dragable("rattle").Enabled());
  EXPECT_FLOAT_EQ(Group("rattle").alpha, 1.0f);
}

TEST_F(MusicSlot, ASecondCharacterDroppedOnAFilledSlotGoesBackAndTheFirstKeepsPlaying) {
  LoadStage();
  Place("drum", 1);
  // Together with the time advance this makes a restart visible: a beat begun again by the second
  // drop would carry a later start time.
  const double drumStarted = Beat("drum").StartedAt();
  t.engine.Advance(0.5);
  Place("guitar", 1);
  EXPECT_EQ(t.engine.Log().Count(kAlreadyFilled), 1u);
  EXPECT_EQ(Slot(1).currentChild.Get(), &t.Obj(Char("drum")));
  EXPECT_EQ(SlotPicture(1), SpriteNamed("drum"));
  EXPECT_EQ(SlotAnimation(1), ControllerNamed("drum_dance"));
  EXPECT_TRUE(Beat("drum").IsPlaying());
  EXPECT_EQ(Beat("drum").StartedAt(), drumStarted);
  EXPECT_EQ(PlaysOf("drum"), 1u);
  EXPECT_EQ(RectOf("guitar").position, kGuitarHome);
  EXPECT_FLOAT_EQ(Group("guitar").alpha, 1.0f);
  EXPECT_TRUE(Group("guitar").blocksRaycasts);
  EXPECT_TRUE(Dragable("guitar").Enabled());
  EXPECT_FALSE(Beat("guitar").IsPlaying());
  ExpectFilledMatchesChild(1);
}

// The pebble has an image and a CanvasGroup but no MusicDragable, so the two cases tell a missing
// component apart from a missing object.
struct BadDrop {
  const char* name;
  const char* dragged;  // nullptr: the event carries no dragged object
};

void PrintTo(const BadDrop& c, std::ostream* os) { *os << c.name; }

class MusicSlotBadDrop : public MusicSlot, public ::testing::WithParamInterface<BadDrop> {};

TEST_P(MusicSlotBadDrop, IsIgnoredAndWritesNothing) {
  LoadStage();
  Place("drum", 1);
  const size_t logLines = t.engine.Log().Lines().size();
  // Tries a filled and a free slot. Even the filled one must not log that it is taken, since
  // nothing that could be placed was dropped.
  for (int n : {1, 2}) {
    PointerEvent e;
    if (GetParam().dragged) e.pointerDrag = &t.Obj(Char(GetParam().dragged));
    Slot(n).OnDrop(e);
  }
  EXPECT_EQ(t.engine.Log().Lines().size(), logLines);
  EXPECT_EQ(Slot(1).currentChild.Get(), &t.Obj(Char("drum")));
  EXPECT_FALSE(Slot(2).filled);
  EXPECT_EQ(SlotPicture(2), SpriteNamed("slot_empty"));
  EXPECT_EQ(SlotAnimation(2), ControllerNamed("slot_idle"));
  EXPECT_FALSE(ActionBarShown(2));
  EXPECT_EQ(MusicDropable::Instance.Get(), &Slot(1));
  for (int n = 1; n <= 3; ++n) ExpectFilledMatchesChild(n);
}

INSTANTIATE_TEST_SUITE_P(Drops, MusicSlotBadDrop,
                         ::testing::Values(BadDrop{"ObjectThatIsNoMusicCharacter", "pebble"},
                                           BadDrop{"EventWithoutADraggedObject", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicSlot, ASlotWithoutAnAnimatorWarnsOnceAndLeavesAnimationAlone) {
  StageOptions o;
  o.slot3HasAnimator = false;
  LoadStage(o);
  ASSERT_EQ(t.engine.Log().Count("Animator component not found on this object!"), 1u);
  // The ASSERT above makes sure that such a line exists, so the iterator can be dereferenced.
  const auto& warned = *std::find_if(t.engine.Log().Lines().begin(), t.engine.Log().Lines().end(),
                                     [](const LogLine& l) { return l.text == "Animator component not found on this object!"; });
  EXPECT_EQ(warned.level, LogLevel::Warning);
  EXPECT_FALSE(Slot(3).dropAnimator);
  Place("drum", 3);
  EXPECT_EQ(t.Get<Image>(SlotPath(3)).sprite, SpriteNamed("drum"));
  EXPECT_TRUE(Beat("drum").IsPlaying());
  Tap(3);
  EXPECT_EQ(t.Get<Image>(SlotPath(3)).sprite, SpriteNamed("slot_empty"));
  // Without an animator the slot has no idle controller to go back to, so clearing logs this once
  // and still restores the picture and stops the beat.
  EXPECT_EQ(t.engine.Log().Count(kIdleMissing), 1u);
  EXPECT_FALSE(Beat("drum").IsPlaying());
  EXPECT_EQ(t.engine.Log().Count("Animator component not found on this object!"), 1u);
}

struct ClearWay {
  const char* name;
  bool byTap;  // otherwise by OnClickCancel
};

void PrintTo(const ClearWay& c, std::ostream* os) { *os << c.name; }

class MusicSlotClearing : public MusicSlot, public ::testing::WithParamInterface<ClearWay> {
 protected:
  // Both ways must give the same result: the tap goes through input and hit testing, the call goes
  // straight to the slot.
  void Clear(int slot) {
    if (GetParam().byTap)
      Tap(slot);
    else
      Slot(slot).OnClickCancel();
  }
};

TEST_P(MusicSlotClearing, AnEmptySlotDoesNothingAndWritesNothing) {
  LoadStage();
  // Set to a value that a reset would turn back to 0, so an unwanted reset shows.
  Slot(2).currentActionmusicbarspriteIndex = 1;
  const size_t logLines = t.engine.Log().Lines().size();
  const size_t traceLines = t.engine.Trace().Lines().size();
  Clear(2);
  EXPECT_EQ(t.engine.Log().Lines().size(), logLines);
  EXPECT_EQ(t.engine.Trace().Lines().size(), traceLines);
  EXPECT_EQ(Slot(2).currentActionmusicbarspriteIndex, 1);
  EXPECT_FALSE(Slot(2).filled);
  EXPECT_FALSE(MusicDropable::Instance);
}

TEST_P(MusicSlotClearing, AFilledMutedSlotReturnsToItsEmptyLookAndFreesTheCharacter) {
  LoadStage();
  Place("drum", 2);
  // Muting first puts index and look at their second entry, so clearing has to bring both back to
  // the first.
  PressMusicButton(2);
  ASSERT_EQ(MusicButtonLook(2), SpriteNamed("music_off"));
  Clear(2);
  MusicDropable& slot = Slot(2);
  EXPECT_FALSE(slot.filled);
  EXPECT_FALSE(slot.currentChild);
  EXPECT_EQ(SlotPicture(2), SpriteNamed("slot_empty"));
  EXPECT_EQ(SlotAnimation(2), ControllerNamed("slot_idle"));
  EXPECT_FALSE(ActionBarShown(2));
  EXPECT_EQ(slot.currentActionmusicbarspriteIndex, 0);
  EXPECT_EQ(MusicButtonLook(2), SpriteNamed("music_on"));
  EXPECT_FALSE(Beat("drum").Enabled());
  EXPECT_FALSE(Beat("drum").IsPlaying());
  EXPECT_TRUE(Dragable("drum").Enabled());
  EXPECT_FLOAT_EQ(Group("drum").alpha, 1.0f);
  EXPECT_TRUE(Group("drum").blocksRaycasts);
  EXPECT_EQ(t.engine.Log().Count("Sprite is not null"), 1u);
  EXPECT_EQ(t.engine.Log().Count("script is not null"), 1u);
  EXPECT_EQ(t.engine.Log().Count(kIdleMissing), 0u);
  // MusicSlotClearing twice is the same as clearing once.
  Clear(2);
  // The count stays at 1 because the slot is already empty and the second clear writes nothing.
  EXPECT_EQ(t.engine.Log().Count("Sprite is not null"), 1u);
}

TEST_P(MusicSlotClearing, ClearsOnlyItsOwnSlot) {
  LoadStage();
  Place("drum", 1);
  Place("guitar", 2);
  Clear(1);
  EXPECT_FALSE(Slot(1).filled);
  EXPECT_TRUE(Slot(2).filled);
  EXPECT_TRUE(Beat("guitar").IsPlaying());
  EXPECT_EQ(SlotPicture(2), SpriteNamed("guitar"));
  // A placed character has its dragging disabled, so this shows that the guitar is still held.
  EXPECT_FALSE(Dragable("guitar").Enabled());
}

TEST_P(MusicSlotClearing, MissingEmptyPictureAndIdleAnimationAreReportedAndLeftAsTheyAre) {
  LoadStage();
  Place("drum", 1);
  // Takes away what clearing restores from. The slot must still release the drum, but it keeps the
  // drum's picture and dance.
  Slot(1).originalImage = nullptr;
  Slot(1).originaldropAnimatorController = nullptr;
  Clear(1);
  EXPECT_EQ(t.engine.Log().Count("Sprite is null"), 1u);
  EXPECT_EQ(t.engine.Log().Count(kIdleMissing), 1u);
  EXPECT_EQ(SlotPicture(1), SpriteNamed("drum"));
  EXPECT_EQ(SlotAnimation(1), ControllerNamed("drum_dance"));
  EXPECT_FALSE(Slot(1).filled);
  EXPECT_TRUE(Dragable("drum").Enabled());
}

TEST_P(MusicSlotClearing, ASlotWhoseCharacterWasDestroyedCanStillBeFreed) {
  LoadStage();
  Place("drum", 1);
  t.engine.Destroy(t.Obj(Char("drum")));
  t.engine.Frame();
  Clear(1);
  // The destroyed character leaves no script to enable again. Clearing logs that and must still
  // empty the slot, or it would stay filled for good.
  EXPECT_EQ(t.engine.Log().Count("script is null"), 1u);
  EXPECT_FALSE(Slot(1).filled);
  // Asks for the reference itself to be reset, not merely for its target to be gone.
  EXPECT_FALSE(Slot(1).currentChild.WasSet());
  EXPECT_FALSE(MusicDropable::Instance);
}

TEST_P(MusicSlotClearing, MutingThenClearingThenRefillingPlaysAtOnceWithThePlayingLook) {
  LoadStage();
  Place("drum", 1);
  // The mute is kept in the slot, not in the character, so a clear that left index or look behind
  // would show once the flute arrives.
  PressMusicButton(1);
  ASSERT_FALSE(Beat("drum").IsPlaying());
  Clear(1);
  t.engine.Advance(0.25);
  Place("flute", 1);
  EXPECT_TRUE(Beat("flute").IsPlaying());
  EXPECT_EQ(PlaysOf("flute"), 1u);
  EXPECT_EQ(MusicButtonLook(1), SpriteNamed("music_on"));
  EXPECT_EQ(Slot(1).currentActionmusicbarspriteIndex, 0);
  EXPECT_FALSE(Beat("drum").IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MusicSlotClearing,
    ::testing::Values(ClearWay{"ByTap", true}, ClearWay{"ByOnClickCancel", false}),
    [](const auto& info) { return std::string(info.param.name); });

// before and after are currentActionmusicbarspriteIndex around one ActionBarMusic call, and
// holding says whether the drum sits in the slot. look and beatPlays are what is expected
// afterwards.
struct MusicCase {
  const char* name;
  int before;
  bool holding;
  int after;
  const char* look;
  bool beatPlays;
};

void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }

class MusicSlotMusicButton : public MusicSlot, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicSlotMusicButton, TogglesIndexLookAndBeatAsTheTableSays) {
  const MusicCase c = GetParam();
  LoadStage();
  if (c.holding) Place("drum", 1);
  // Muting through the button really stops the beat; setting the index alone would leave it
  // playing. The time advance gives the later restart a different start time.
  if (c.holding && c.before == 1) {
    PressMusicButton(1);
    t.engine.Advance(0.5);
  }
  // Sets the index directly to reach states the button does not lead to, such as 7.
  Slot(1).currentActionmusicbarspriteIndex = c.before;
  const size_t playsBefore = PlaysOf("drum");
  const double startedBefore = Beat("drum").StartedAt();
  Slot(1).ActionBarMusic();
  EXPECT_EQ(Slot(1).currentActionmusicbarspriteIndex, c.after);
  EXPECT_EQ(MusicButtonLook(1), SpriteNamed(c.look));
  EXPECT_EQ(Beat("drum").IsPlaying(), c.beatPlays);
  // An unmute starts the beat anew; nothing else starts it.
  const bool restarted = c.holding && c.before == 1;
  // After an unmute the drum counts two starts, one from the drop and one from the press. In the
  // other cases the count stays as it was.
  EXPECT_EQ(PlaysOf("drum"), playsBefore + (restarted ? 1u : 0u));
  if (restarted) {
    EXPECT_GT(Beat("drum").StartedAt(), startedBefore);
  }
  ExpectFilledMatchesChild(1);
}

// 7 is neither 0 nor 1, so the press changes nothing. An empty slot still toggles index and look
// but has no beat to switch.
INSTANTIATE_TEST_SUITE_P(
    Table, MusicSlotMusicButton,
    ::testing::Values(MusicCase{"MutesAPlayingBeat", 0, true, 1, "music_off", false},
                      MusicCase{"UnmutesAMutedBeat", 1, true, 0, "music_on", true},
                      MusicCase{"IgnoresAnyOtherIndex", 7, true, 7, "music_on", true},
                      MusicCase{"ChangesTheLookOfAnEmptySlot", 0, false, 1, "music_off", false},
                      MusicCase{"ChangesTheLookOfAnEmptySlotBack", 1, false, 0, "music_on", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicSlot, TwoFilledSlotsMuteIndependently) {
  LoadStage();
  Place("drum", 1);
  Place("guitar", 3);
  PressMusicButton(1);
  EXPECT_FALSE(Beat("drum").IsPlaying());
  EXPECT_TRUE(Beat("guitar").IsPlaying());
  EXPECT_EQ(MusicButtonLook(3), SpriteNamed("music_on"));
  PressMusicButton(3);
  PressMusicButton(1);
  EXPECT_TRUE(Beat("drum").IsPlaying());
  EXPECT_FALSE(Beat("guitar").IsPlaying());
  EXPECT_EQ(MusicButtonLook(1), SpriteNamed("music_on"));
  EXPECT_EQ(MusicButtonLook(3), SpriteNamed("music_off"));
}

TEST_F(MusicSlot, InstancePassesToTheMostRecentlyFilledSlotStillHolding) {
  LoadStage();
  EXPECT_FALSE(MusicDropable::Instance);
  Place("drum", 2);
  Place("guitar", 1);
  Place("flute", 3);
  EXPECT_EQ(MusicDropable::Instance.Get(), &Slot(3));
  // MusicSlotClearing a slot that Instance does not name leaves Instance alone.
  Tap(1);
  EXPECT_EQ(MusicDropable::Instance.Get(), &Slot(3));
  Tap(3);
  // The fill order was 2, 1, 3. Slot 1 is already empty, so clearing 3 passes over it and hands
  // Instance back to 2.
  EXPECT_EQ(MusicDropable::Instance.Get(), &Slot(2));
  Place("guitar", 1);
  EXPECT_EQ(MusicDropable::Instance.Get(), &Slot(1));
  Tap(1);
  Tap(2);
  EXPECT_FALSE(MusicDropable::Instance);
}

TEST_F(MusicSlot, TheMusicResetClearsTheStageOneSlotAtATimeLastFilledFirst) {
  LoadStage();
  Place("flute", 3);
  Place("drum", 1);
  Place("guitar", 2);
  std::vector<std::string> cleared;
  // The loop ends because each OnClickCancel moves Instance to another held slot and finally to
  // none.
  while (MusicDropable* slot = MusicDropable::Instance.Get()) {
    // The stage has three slots to clear; this stops the test instead of looping forever if
    // Instance does not move on.
    ASSERT_LT(cleared.size(), 3u);
    slot->OnClickCancel();
    cleared.push_back(slot->Object().Name());
    for (int n = 1; n <= 3; ++n) ExpectFilledMatchesChild(n);
  }
  // The reverse of the fill order 3, 1, 2.
  EXPECT_EQ(cleared, (std::vector<std::string>{"Slot2", "Slot1", "Slot3"}));
  for (const char* c : {"drum", "guitar", "flute"}) {
    EXPECT_FALSE(Beat(c).IsPlaying()) << c;
    EXPECT_TRUE(Dragable(c).Enabled()) << c;
  }
}

TEST_F(MusicSlot, SlotsOfAnUnloadedSceneNeverComeBackAsInstance) {
  LoadStage();
  Place("drum", 1);
  Place("guitar", 2);
  // Reloads the scene while two slots are still filled, so neither was cleared and handed Instance
  // on in the normal way.
  t.engine.LoadSceneNow("MusicStage");
  t.engine.Frame();
  EXPECT_FALSE(MusicDropable::Instance);
  Place("flute", 3);
  EXPECT_EQ(MusicDropable::Instance.Get(), &Slot(3));
  Tap(3);
  // Clearing the one filled slot must not fall back to the two old slots, which were filled before
  // it.
  EXPECT_FALSE(MusicDropable::Instance);
}

}  // namespace
}  // namespace tb::music_test
