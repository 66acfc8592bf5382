/*
 * Checks how a character of the music stage behaves from creation through dragging, dropping and
 * being freed again, and when its drag requests an ad. Some tests call the drag handlers with a
 * hand-made PointerEvent, which isolates one handler; others queue pointer input, which also runs
 * hit testing and the slots. Both then read the live components behind the character's path.
 * LoadStage comes first because the lookups need a loaded scene.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "music_stage_fixture.h"

namespace tb::music_test {
namespace {

using MusicCharacter = StageTest;

TEST_F(MusicCharacter, CreationFindsItsRectGroupAndAudioSourceAndSilencesTheBeat) {
  LoadStage();
  MusicDragable& drum = Dragable("drum");
  EXPECT_EQ(drum.rectTransform.Get(), &t.Obj(Char("drum")));
  EXPECT_EQ(drum.canvasGroup.Get(), &Group("drum"));
  EXPECT_EQ(drum.beatAudio.Get(), &Beat("drum"));
  EXPECT_EQ(drum.originalPosition, kDrumHome);
  EXPECT_FALSE(Beat("drum").Enabled());
  EXPECT_FALSE(Beat("drum").IsPlaying());
  // The mixer belongs to the whole engine, so zero voices means no character sounds, not just the
  // drum.
  EXPECT_EQ(AudioMixer::Of(t.engine).Voices().size(), 0u);
}

TEST_F(MusicCharacter, ACharacterWithoutAnAudioSourceIsCreatedWithoutOne) {
  LoadStage();
  // The rattle is built without an AudioSource, so this reference stays empty while the rest of
  // its setup still completes.
  EXPECT_FALSE(Dragable("rattle").beatAudio);
  EXPECT_EQ(Dragable("rattle").rectTransform.Get(), &t.Obj(Char("rattle")));
}

TEST_F(MusicCharacter, WhileDraggedItIsHalfTransparentAndLetsTouchesThrough) {
  LoadStage();
  PointerEvent e;
  e.pointerDrag = &t.Obj(Char("drum"));
  Dragable("drum").OnBeginDrag(e);
  EXPECT_FLOAT_EQ(Group("drum").alpha, 0.5f);
  // If it still blocked raycasts, the dragged character would catch the hit itself and hide the
  // slot below the pointer.
  EXPECT_FALSE(Group("drum").blocksRaycasts);
  Dragable("drum").OnEndDrag(e);
  EXPECT_FLOAT_EQ(Group("drum").alpha, 1.0f);
  EXPECT_TRUE(Group("drum").blocksRaycasts);
}

// pixels is the event delta and units the expected move, which is pixels divided by scale: at 0.5,
// {3, 7} becomes {6, 14}. Both use the same y direction, so the sign is kept.
struct ScaleCase {
  float scale;
  Vec2 pixels;
  Vec2 units;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "scale " << c.scale; }

class MusicCharacterMovement : public StageTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(MusicCharacterMovement, FollowsThePointerInCanvasUnits) {
  const ScaleCase c = GetParam();
  StageOptions o;
  o.scale = c.scale;
  LoadStage(o);
  PointerEvent e;
  e.pointerDrag = &t.Obj(Char("drum"));
  Dragable("drum").OnBeginDrag(e);
  e.delta = c.pixels;
  Dragable("drum").OnDrag(e);
  EXPECT_FLOAT_EQ(RectOf("drum").position.x, kDrumHome.x + c.units.x);
  EXPECT_FLOAT_EQ(RectOf("drum").position.y, c.units.y);
  // Moves add up: a second movement continues from where the first ended.
  Dragable("drum").OnDrag(e);
  // The event still holds the same delta. At scale 2 the drum goes from -105 to -100 and then to
  // -95.
  EXPECT_FLOAT_EQ(RectOf("drum").position.x, kDrumHome.x + 2 * c.units.x);
  EXPECT_FLOAT_EQ(RectOf("drum").position.y, 2 * c.units.y);
}

INSTANTIATE_TEST_SUITE_P(Scales, MusicCharacterMovement,
                         ::testing::Values(ScaleCase{2.0f, {10, 0}, {5, 0}}, ScaleCase{1.0f, {10, -4}, {10, -4}},
                                           ScaleCase{0.5f, {3, 7}, {6, 14}}));

TEST_F(MusicCharacter, AtCanvasScaleTwoTenPixelsToTheRightMoveItFiveUnits) {
  StageOptions o;
  o.scale = 2.0f;
  LoadStage(o);
  const Vec2 start = ScreenOf(Char("drum"));
  Input(PointerAction::Down, start);
  Input(PointerAction::Move, start + Vec2{20, 0});
  ASSERT_FLOAT_EQ(Group("drum").alpha, 0.5f);
  const Vec2 before = RectOf("drum").position;
  Input(PointerAction::Move, start + Vec2{30, 0});
  // 10 more pixels divided by the scale of 2 give 5 units. Measuring from before leaves out
  // whatever the first move did.
  EXPECT_FLOAT_EQ(RectOf("drum").position.x - before.x, 5.0f);
  EXPECT_FLOAT_EQ(RectOf("drum").position.y, before.y);
  // Screen pixels point down, canvas units up.
  Input(PointerAction::Move, start + Vec2{30, 10});
  EXPECT_FLOAT_EQ(RectOf("drum").position.y - before.y, -5.0f);
  Input(PointerAction::Up, start + Vec2{30, 10});
  EXPECT_EQ(RectOf("drum").position, kDrumHome);
}

// slot and slotFilled set up the drop; the fields after them are the drum's expected state once it
// is released. beat stands for the source being enabled and also playing.
struct EndCase {
  const char* name;
  int slot;         // 0: the drag ends over no slot
  bool slotFilled;  // another character already sits in that slot
  float alpha;
  bool blocks;
  bool dragHandling;
  bool beat;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class MusicEndOfDrag : public StageTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MusicEndOfDrag, LeavesTheCharacterInTheStateOfTheTable) {
  const EndCase c = GetParam();
  LoadStage();
  if (c.slotFilled) Place("guitar", c.slot);
  if (c.slot == 0)
    DragTo("drum", Background());
  else
    Place("drum", c.slot);
  // Holds for all three outcomes: even a placed character goes back to its tray spot, while the
  // slot shows its picture.
  EXPECT_EQ(RectOf("drum").position, kDrumHome);
  EXPECT_FLOAT_EQ(Group("drum").alpha, c.alpha);
  EXPECT_EQ(Group("drum").blocksRaycasts, c.blocks);
  EXPECT_EQ(Dragable("drum").Enabled(), c.dragHandling);
  EXPECT_EQ(Beat("drum").IsPlaying(), c.beat);
  EXPECT_EQ(Beat("drum").Enabled(), c.beat);
}

// Of these outcomes, the free slot alone keeps the drag look (alpha 0.5, no raycasts), disables
// dragging and starts the beat. The names become part of the test names, so they must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Outcomes, MusicEndOfDrag,
                         ::testing::Values(EndCase{"OverNoSlot", 0, false, 1.0f, true, true, false},
                                           EndCase{"OverAFilledSlot", 2, true, 1.0f, true, true, false},
                                           EndCase{"OverAFreeSlot", 2, false, 0.5f, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicCharacter, ARefusedCharacterCanBeDraggedAgainAtOnce) {
  LoadStage();
  Place("guitar", 1);
  Place("drum", 1);
  // The refusal must leave the component enabled, or the next Place would have nothing to drag.
  ASSERT_TRUE(Dragable("drum").IsActiveAndEnabled());
  Place("drum", 2);
  EXPECT_EQ(Slot(2).currentChild.Get(), &t.Obj(Char("drum")));
  EXPECT_TRUE(Beat("drum").IsPlaying());
}

TEST_F(MusicCharacter, APlacedCharacterTakesNoTouchesUntilItsSlotIsCleared) {
  LoadStage();
  Place("drum", 1);
  const Vec2 spot = ScreenOf(Char("drum"));
  // The placed drum is back at this spot but lets raycasts through, and nothing behind it takes
  // them, so the hit is empty.
  EXPECT_EQ(t.engine.Events().Raycast(spot), nullptr);
  DragAlong(spot, ScreenOf(SlotPath(2)));
  EXPECT_FALSE(Slot(2).filled);
  EXPECT_EQ(RectOf("drum").position, kDrumHome);
  EXPECT_EQ(Slot(1).currentChild.Get(), &t.Obj(Char("drum")));

  Tap(1);
  EXPECT_EQ(t.engine.Events().Raycast(spot), &t.Obj(Char("drum")));
  Place("drum", 2);
  EXPECT_EQ(Slot(2).currentChild.Get(), &t.Obj(Char("drum")));
}

TEST_F(MusicCharacter, ItReturnsToWhereItSatWhenItsDragBegan) {
  LoadStage();
  // Moves the drum after creation, so that a home remembered at creation alone, {-105, 0}, would
  // fail the test.
  RectOf("drum").position = {-150, 20};
  DragBy("drum", {90, 90});
  EXPECT_EQ(RectOf("drum").position, (Vec2{-150, 20}));
  EXPECT_EQ(Dragable("drum").originalPosition, (Vec2{-150, 20}));
}

TEST_F(MusicCharacter, ReturnToOriginalPositionMovesItAndChangesNothingElse) {
  LoadStage();
  PointerEvent e;
  e.pointerDrag = &t.Obj(Char("flute"));
  Dragable("flute").OnBeginDrag(e);
  e.delta = {50, 50};
  Dragable("flute").OnDrag(e);
  // Set after OnBeginDrag, which turns the character upright. The value 12 then shows that the
  // return leaves rotation alone.
  RectOf("flute").rotation = {0, 0, 12};
  Dragable("flute").ReturnToOriginalPosition();
  EXPECT_EQ(RectOf("flute").position, kFluteHome);
  EXPECT_FLOAT_EQ(Group("flute").alpha, 0.5f);
  EXPECT_FALSE(Group("flute").blocksRaycasts);
  EXPECT_EQ(RectOf("flute").rotation, (Vec3{0, 0, 12}));
  EXPECT_FALSE(Beat("flute").Enabled());
}

TEST_F(MusicCharacter, ATiltedCharacterBecomesUprightAtItsFirstDragAndStaysUpright) {
  LoadStage();
  ASSERT_EQ(RectOf("flute").rotation, (Vec3{0, 0, 30}));
  PointerEvent e;
  e.pointerDrag = &t.Obj(Char("flute"));
  Dragable("flute").OnBeginDrag(e);
  EXPECT_EQ(RectOf("flute").rotation, Vec3{});
  Dragable("flute").OnEndDrag(e);
  DragBy("flute", {30, -30});
  EXPECT_EQ(RectOf("flute").rotation, Vec3{});
}

TEST_F(MusicCharacter, TheAdMarkedCharacterRequestsOneInterstitialPerSceneLoadOnItsFirstDrag) {
  StageOptions o;
  o.adService = true;
  LoadStage(o);
  ASSERT_TRUE(MediationHandler::Instance);
  ASSERT_TRUE(t.Obj(Char("guitar") + "/Badge").Shown());
  DragBy("guitar", {10, 10});
  // The first drag spends the marker: it sends the request, sets objectID from 1 to 0 and hides
  // the badge. The later drag and the placement find 0 and request nothing.
  EXPECT_EQ(InterstitialRequests(), 1u);
  EXPECT_EQ(Dragable("guitar").objectID, 0);
  EXPECT_FALSE(t.Obj(Char("guitar") + "/Badge").Shown());
  DragBy("guitar", {10, 10});
  Place("guitar", 1);
  EXPECT_EQ(InterstitialRequests(), 1u);

  // A new load restores the marker set with the scene; the service survived the load.
  t.engine.LoadSceneNow("MusicStage");
  t.engine.Frame();
  ASSERT_TRUE(MediationHandler::Instance);
  EXPECT_EQ(Dragable("guitar").objectID, 1);
  DragBy("guitar", {10, 10});
  // This load did not clear the trace, so the count includes the request from before it.
  EXPECT_EQ(InterstitialRequests(), 2u);
}

TEST_F(MusicCharacter, WithoutTheAdServiceTheMarkerWaitsForTheFirstDragThatFindsIt) {
  LoadStage();
  DragBy("guitar", {10, 10});
  EXPECT_EQ(InterstitialRequests(), 0u);
  // The marker stays at 1 because no request went out, yet the badge is already hidden. The badge
  // therefore does not tell whether an ad is still due.
  EXPECT_EQ(Dragable("guitar").objectID, 1);
  EXPECT_FALSE(t.Obj(Char("guitar") + "/Badge").Shown());
  EXPECT_EQ(RectOf("guitar").position, kGuitarHome);

  t.engine.SceneRoot().CreateChild("Ads").AddComponent<MediationHandler>();
  t.engine.Frame();
  ASSERT_TRUE(MediationHandler::Instance);
  DragBy("guitar", {10, 10});
  DragBy("guitar", {10, 10});
  EXPECT_EQ(InterstitialRequests(), 1u);
  EXPECT_EQ(Dragable("guitar").objectID, 0);
}

TEST_F(MusicCharacter, APlainCharacterWithABadgeLosesItsBadgeAndRequestsNoAd) {
  StageOptions o;
  o.adService = true;
  LoadStage(o);
  // The flute has a badge but objectID 0: hiding depends on the badge, the request on the marker.
  DragBy("flute", {10, 10});
  EXPECT_FALSE(t.Obj(Char("flute") + "/Badge").Shown());
  EXPECT_EQ(InterstitialRequests(), 0u);
  EXPECT_EQ(Dragable("flute").objectID, 0);
}

}  // namespace
}  // namespace tb::music_test
