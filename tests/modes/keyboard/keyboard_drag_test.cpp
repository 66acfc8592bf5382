/*
 * Drives KeyboardDrag with hand-made pointer events and checks the element's position, rotation,
 * opacity and touch blocking. The fixture loads the scene afresh and runs one frame before each
 * test. A drag is a begin, one or more moves and an end: begin records the home position, each
 * move shifts the element from where it is, and end puts it back.
 */
#include "modes/keyboard/keyboard_drag.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tb {
namespace {

const char* kDragScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 2}], "children": [
    {"name": "Star", "rect": {"pos": [10, 20], "rotation": 15},
     "components": [{"type": "Image"}, {"type": "CanvasGroup"}, {"type": "KeyboardDrag", "canvas": "Canvas"}]},
    {"name": "Loose", "rect": {"pos": [0, 0]},
     "components": [{"type": "Image"}, {"type": "CanvasGroup"}, {"type": "KeyboardDrag"}]}
  ]}
]})";

PointerEvent Moved(float dx, float dy) {
  PointerEvent e;
  e.delta = {dx, dy};
  return e;
}

class KeyboardDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Load("Keyboard Typing", kDragScene);
    t.engine.RunFrames(1);
  }
  KeyboardDrag& Drag(const char* path = "Canvas/Star") { return t.Get<KeyboardDrag>(path); }
  CanvasGroup& Group(const char* path = "Canvas/Star") { return t.Get<CanvasGroup>(path); }
  RectData& Rect(const char* path = "Canvas/Star") { return t.Obj(path).Rect(); }

  testing::TestEngine t;
};

TEST_F(KeyboardDragTest, BeingCreatedRecordsTheHomePosition) {
  EXPECT_EQ(Drag().originalPosition, (Vec2{10, 20}));
}

TEST_F(KeyboardDragTest, ADragFollowsThePointerInCanvasUnitsAndSpringsBackHomeWhenReleased) {
  PointerEvent e;
  Drag().OnBeginDrag(e);
  EXPECT_EQ(Rect().rotation, (Vec3{0, 0, 0}));
  EXPECT_EQ(Group().alpha, 0.5f);
  EXPECT_FALSE(Group().blocksRaycasts);

  // The canvas scale factor is 2: every screen pixel is half a canvas unit.
  PointerEvent first = Moved(30, -10);
  Drag().OnDrag(first);
  // (30, -10) pixels are (15, -5) units, added to the start (10, 20).
  EXPECT_EQ(Rect().position, (Vec2{25, 15}));
  PointerEvent second = Moved(4, 8);
  Drag().OnDrag(second);
  // Moves add up: (4, 8) pixels are (2, 4) units on top of (25, 15), not on top of the home
  // position.
  EXPECT_EQ(Rect().position, (Vec2{27, 19}));
  EXPECT_EQ(Group().alpha, 0.5f);

  Drag().OnEndDrag(e);
  EXPECT_EQ(Rect().position, (Vec2{10, 20}));
  EXPECT_EQ(Group().alpha, 1.0f);
  EXPECT_TRUE(Group().blocksRaycasts);
  EXPECT_EQ(Rect().rotation, (Vec3{0, 0, 0})) << "the rotation stays reset after the drag";
}

// Home was first recorded as (10, 20) at creation. Moving the element before the drag shows that
// begin overwrites it, so release returns to (-40, 5).
TEST_F(KeyboardDragTest, EachDragBeginTakesTheHomePositionAgain) {
  Rect().position = {-40, 5};
  PointerEvent e;
  Drag().OnBeginDrag(e);
  EXPECT_EQ(Drag().originalPosition, (Vec2{-40, 5}));
  PointerEvent move = Moved(100, 100);
  Drag().OnDrag(move);
  Drag().OnEndDrag(e);
  EXPECT_EQ(Rect().position, (Vec2{-40, 5}));
}

// No drag takes place here, so home is still the position recorded at creation.
TEST_F(KeyboardDragTest, ReturnToOriginalPositionPutsTheElementHome) {
  Rect().position = {300, 300};
  ASSERT_TRUE(CallOp(Drag(), "ReturnToOriginalPosition"));
  EXPECT_EQ(Rect().position, (Vec2{10, 20}));
}

// The drag is left open on purpose: hiding and showing the element must not stand in for
// OnEndDrag, which gives back opacity and touch blocking.
TEST_F(KeyboardDragTest, BecomingActiveDoesNotRestoreOpacityOrTouchBlocking) {
  PointerEvent e;
  Drag().OnBeginDrag(e);
  t.Obj("Canvas/Star").Hide();
  t.Obj("Canvas/Star").Show();
  EXPECT_EQ(Group().alpha, 0.5f);
  EXPECT_FALSE(Group().blocksRaycasts);
}

TEST_F(KeyboardDragTest, AnElementWithoutACanvasMovesByTheScaleOfTheCanvasItIsDrawnOn) {
  PointerEvent e;
  Drag("Canvas/Loose").OnBeginDrag(e);
  PointerEvent move = Moved(8, -6);
  Drag("Canvas/Loose").OnDrag(move);
  EXPECT_EQ(Rect("Canvas/Loose").position, (Vec2{4, -3}));
  Drag("Canvas/Loose").OnEndDrag(e);
  EXPECT_EQ(Rect("Canvas/Loose").position, (Vec2{0, 0}));
}

}  // namespace
}  // namespace tb
