/*
 * Sends pointer gestures through the engine's event dispatch over scenes built from JSON, and
 * checks which handlers are called, in what order and with what movement. Probe components note
 * each call with the path of their object in one list, ProbeCalls(), which outlasts a single
 * gesture and is cleared where a check must see only what follows. The rig holds an engine with a
 * loaded canvas, turns an object's path into a screen point and sends presses, moves and releases
 * there. Canvas positions count up from the bottom left, screen points down from the top. The
 * later tests cut gestures short by pauses, scene loads and repeated presses.
 */
#include "platform/events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/canvas_group.h"
#include "ui/pointer_rig.h"

namespace tb::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// `fields` holds the component's settings; the type is added last and would replace a field of the
// same name.
Json Comp(const std::string& type, Json fields = Json::object()) {
  fields["type"] = type;
  return fields;
}

// A draggable card at the bottom left and a drop slot far from it.
Json CardAndSlot(DropReaction reaction = DropReaction::Nothing) {
  // The reaction goes into the scene as its number, since JSON has no enum values.
  return Json::array({Box("Card", {20, 20}, {100, 100}, Json::array({Comp("DragProbe")})),
                      Box("Slot", {300, 500}, {100, 100},
                          Json::array({Comp("DropProbe", {{"reaction", static_cast<int>(reaction)}})}))});
}

// Only lines of level Error count; the same text at another level is left out.
size_t ErrorsMentioning(Engine& engine, const std::string& text) {
  size_t n = 0;
  for (const LogLine& line : engine.Log().Lines())
    if (line.level == LogLevel::Error && line.text.find(text) != std::string::npos) ++n;
  return n;
}

// Compares whole entries, so a call on "Canvas/Card" is not mixed up with one on a child such as
// "Canvas/Card/Kid".
size_t CountOf(const std::string& call) {
  return static_cast<size_t>(std::count(ProbeCalls().begin(), ProbeCalls().end(), call));
}

TEST(PointerDispatch, DropReachesTheTargetBeforeTheDraggedObjectHearsTheDragEnd) {
  PointerRig rig(CardAndSlot());
  rig.Drag(rig.At("Canvas/Card"), rig.At("Canvas/Slot"));
  const auto& calls = ProbeCalls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls.front(), "OnBeginDrag Canvas/Card");
  EXPECT_EQ(calls[calls.size() - 2], "OnDrop Canvas/Slot <- Canvas/Card");
  EXPECT_EQ(calls.back(), "OnEndDrag Canvas/Card");
  // No step count is passed to Drag() here. Each of its four moves gives one OnDrag, the move that
  // begins the drag included.
  EXPECT_EQ(CountOf("OnDrag Canvas/Card"), 4u);
  EXPECT_FALSE(rig.Events().Dragging());
}

// The reaction runs inside OnDrop, after the target was found but before the drag end is sent. The
// dragged handler therefore has to be looked at again after the drop: switched off, hidden or
// destroyed, it gets no OnEndDrag, yet the drag itself is over in all four cases.
TEST(PointerDispatch, DragEndGoesOnlyToADraggedHandlerStillOnAndActiveAfterTheDrop) {
  struct Case {
    DropReaction reaction;
    bool endDragExpected;
  };
  for (const Case& c : {Case{DropReaction::Nothing, true}, Case{DropReaction::SwitchOffDragHandler, false},
                        Case{DropReaction::HideDragged, false}, Case{DropReaction::DestroyDragged, false}}) {
    SCOPED_TRACE(static_cast<int>(c.reaction));
    ProbeCalls().clear();
    PointerRig rig(CardAndSlot(c.reaction));
    rig.Drag(rig.At("Canvas/Card"), rig.At("Canvas/Slot"));
    EXPECT_EQ(CountOf("OnDrop Canvas/Slot <- Canvas/Card"), 1u);
    EXPECT_EQ(CountOf("OnEndDrag Canvas/Card"), c.endDragExpected ? 1u : 0u);
    EXPECT_FALSE(rig.Events().Dragging());
  }
}

TEST(PointerDispatch, TouchesPassThroughObjectsUnderAGroupThatDoesNotBlockThem) {
  struct Case {
    const char* label;
    bool groupOnParent;  // on the card's holder instead of the card
    // A disabled group is ignored, so the card is still hit although `blocks` is false in that
    // case.
    bool groupEnabled;
    // Put on the group only after the drag has begun. Until then the group blocks, so that the
    // press lands on the card and not on the slot.
    bool blocks;
    const char* expectedHit;
  };
  const Case cases[] = {
      {"group blocks", false, true, true, "Canvas/Hand/Card"},
      {"group lets through", false, true, false, "Canvas/Slot"},
      {"parent group lets through", true, true, false, "Canvas/Slot"},
      {"switched-off group has no say", false, false, false, "Canvas/Hand/Card"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProbeCalls().clear();
    // The card lies over the slot, drawn after it.
    Json card = Box("Card", {0, 0}, {100, 100}, Json::array({Comp("DragProbe")}));
    Json group = Comp("CanvasGroup", {{"blocksRaycasts", true}, {"enabled", c.groupEnabled}});
    Json hand = Group("Hand", {300, 500}, {100, 100});
    (c.groupOnParent ? hand : card)["components"].push_back(group);
    hand["children"].push_back(card);
    PointerRig rig(Json::array({Box("Slot", {300, 500}, {100, 100}, Json::array({Comp("DropProbe")})), hand}));
    const Vec2 p = rig.At("Canvas/Slot");

    // The card stops blocking once its drag began, as the game's draggables do.
    rig.Down(p);
    // 20 pixels are past the drag threshold. The move back then brings the pointer over card and
    // slot at once, where only the group decides which one is hit.
    rig.Move(p + Vec2{20, 0});
    rig.Move(p);
    SceneObject& holder = rig.t.Obj(c.groupOnParent ? "Canvas/Hand" : "Canvas/Hand/Card");
    holder.GetComponent<CanvasGroup>()->blocksRaycasts = c.blocks;
    ASSERT_NE(rig.Hit(p), nullptr);
    EXPECT_EQ(rig.Hit(p)->Path(), c.expectedHit);
    rig.Up(p);

    const bool dropped = std::string(c.expectedHit) == "Canvas/Slot";
    // When the card is still hit, neither it nor its parent handles drops, so the slot beneath
    // hears nothing. The drag end comes either way.
    EXPECT_EQ(CountOf("OnDrop Canvas/Slot <- Canvas/Hand/Card"), dropped ? 1u : 0u);
    EXPECT_EQ(CountOf("OnEndDrag Canvas/Hand/Card"), 1u);
  }
}

TEST(PointerDispatch, RaycastFindsTheTopmostActiveDrawnTarget) {
  struct Case {
    const char* label;
    Json top;  // placed over "Bottom", drawn after it
    const char* expectedHit;
  };
  // The upper object covers the lower one exactly, so a hit at the centre depends only on which of
  // them takes the touch.
  const Vec2 at{100, 100}, size{100, 100};
  const Case cases[] = {
      {"later sibling is on top", Box("Top", at, size), "Canvas/Top"},
      {"hidden object is never hit", [&] {
         // The flag is added to the finished JSON, and the lambda is called on the spot to give
         // the case its value.
         Json j = Box("Top", at, size);
         j["shown"] = false;
         return j;
       }(), "Canvas/Bottom"},
      {"image not drawn", Group("Top", at, size, Json::array({Comp("Image", {{"enabled", false}})})), "Canvas/Bottom"},
      {"image not a raycast target", Group("Top", at, size, Json::array({Comp("Image", {{"raycastTarget", false}})})),
       "Canvas/Bottom"},
      {"object without a picture", Group("Top", at, size), "Canvas/Bottom"},
      {"input field takes touches without a picture", Group("Top", at, size, Json::array({Comp("InputField")})),
       "Canvas/Top"},
      {"child of a hidden parent", [&] {
         // The child is drawn and shown itself; only its parent is hidden, and that is enough to
         // keep it from being hit.
         Json j = Group("Top", at, size, Json::array(), Json::array({Box("Kid", {0, 0}, size)}));
         j["shown"] = false;
         return j;
       }(), "Canvas/Bottom"},
      {"child drawn over its parent", Box("Top", at, size, Json::array(), Json::array({Box("Kid", {0, 0}, size)})),
       "Canvas/Top/Kid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PointerRig rig(Json::array({Box("Bottom", at, size), c.top}));
    SceneObject* hit = rig.Hit(rig.At("Canvas/Bottom"));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Path(), c.expectedHit);
    EXPECT_EQ(rig.Hit({530, 10}), nullptr) << "empty space hits nothing";
  }
}

TEST(PointerDispatch, PersistentObjectsAreHitOverTheScene) {
  PointerRig rig(Json::array({Box("Sheet", {0, 0}, {540, 960}), Box("Banner", {0, 0}, {540, 100})}));
  // Takes the banner out of the scene's canvas, so its path starts with "~" from here on.
  DontDestroyOnLoad(rig.t.Obj("Canvas/Banner"));
  // On a screen 960 high, y = 950 is 10 units above the bottom, where banner and sheet overlap. y
  // = 100 below is at 860 units, where there is only the sheet.
  EXPECT_EQ(rig.Hit({270, 950})->Path(), "~/Banner");
  EXPECT_EQ(rig.Hit({270, 100})->Path(), "Canvas/Sheet");
}

TEST(PointerDispatch, EventsBubbleUpToTheNearestObjectThatHandlesThem) {
  // A panel that answers taps and drags, holding a picture that answers nothing and a knob that
  // answers drags itself.
  auto scene = [](bool knobDrags) {
    // The knob has its drag handler in both variants; `knobDrags` only switches it on or off. A
    // handler that is off must not stop the search on its way up to the panel.
    return Json::array({Box("Panel", {0, 0}, {400, 400}, Json::array({Comp("TapProbe"), Comp("DragProbe")}),
                            Json::array({Box("Icon", {0, 0}, {100, 100}),
                                         Box("Knob", {200, 200}, {100, 100},
                                             Json::array({Comp("DragProbe", {{"enabled", knobDrags}})}))}))});
  };
  {
    SCOPED_TRACE("a tap on the picture reaches the panel");
    ProbeCalls().clear();
    PointerRig rig(scene(true));
    rig.Tap(rig.At("Canvas/Panel/Icon"));
    EXPECT_THAT(ProbeCalls(), ElementsAre("OnTap Canvas/Panel"));
  }
  {
    SCOPED_TRACE("the knob swallows drags from the panel");
    ProbeCalls().clear();
    PointerRig rig(scene(true));
    const Vec2 knob = rig.At("Canvas/Panel/Knob");
    rig.Drag(knob, knob + Vec2{40, 0}, 2);
    EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Panel/Knob", "OnDrag Canvas/Panel/Knob",
                                          "OnDrag Canvas/Panel/Knob", "OnEndDrag Canvas/Panel/Knob"));
  }
  {
    SCOPED_TRACE("a switched-off knob handler leaves the drag to the panel");
    ProbeCalls().clear();
    PointerRig rig(scene(false));
    const Vec2 knob = rig.At("Canvas/Panel/Knob");
    rig.Drag(knob, knob + Vec2{40, 0}, 1);
    EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Panel", "OnDrag Canvas/Panel", "OnEndDrag Canvas/Panel"));
    // The knob asks for taps nothing of its own, so a tap on it reaches the panel too.
    ProbeCalls().clear();
    rig.Tap(knob);
    EXPECT_THAT(ProbeCalls(), ElementsAre("OnTap Canvas/Panel"));
  }
}

TEST(PointerDispatch, EverySwitchedOnHandlerOfTheNearestObjectIsCalled) {
  PointerRig rig(Json::array({Box("Pad", {0, 0}, {100, 100},
                                  Json::array({Comp("TapProbe"), Comp("PressProbe"), Comp("BindingCounter"),
                                               Comp("Button", {{"onClick", Json::array({{{"target", "Canvas/Pad"},
                                                                                        {"component", "BindingCounter"},
                                                                                        {"op", "Bump"}}})}})}))}));
  rig.Tap(rig.At("Canvas/Pad"));
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnPointerDown Canvas/Pad", "OnTap Canvas/Pad"));
  // The button's onClick bumps this counter. The value 1 shows that the button got the tap too,
  // although TapProbe on the same object had already answered it.
  EXPECT_EQ(rig.t.Get<BindingCounter>("Canvas/Pad").count, 1);
}

TEST(PointerDispatch, DragMovesAreScreenPixelsWithYUpAndTheCanvasScaleTurnsThemIntoUnits) {
  // Scale factor 2: the card's centre at canvas (100, 100) is screen pixel (200, 760).
  PointerRig rig(Json::array({Box("Card", {50, 50}, {100, 100}, Json::array({Comp("DragProbe", {{"follow", true}})}))}),
                 2.0f);
  const Vec2 start = rig.At("Canvas/Card");
  ASSERT_FLOAT_EQ(start.x, 200.0f);
  ASSERT_FLOAT_EQ(start.y, 760.0f);

  rig.Down(start);
  rig.Move(start + Vec2{10, 10});  // right and down on screen
  rig.Move(start + Vec2{13, 6});
  rig.Up(start + Vec2{13, 6});

  const auto& deltas = rig.t.Get<DragProbe>("Canvas/Card").deltas;
  ASSERT_EQ(deltas.size(), 2u);
  // The movement is given with y up: the screen move (10, 10) arrives as (10, -10). From there to
  // (13, 6) the pointer goes 3 pixels right and 4 up, which gives (3, 4).
  EXPECT_EQ(deltas[0], (Vec2{10, -10}));
  EXPECT_EQ(deltas[1], (Vec2{3, 4}));
  // 13 pixels right and 6 down are 6.5 units right and 3 units down.
  EXPECT_EQ(rig.t.Obj("Canvas/Card").Rect().position, (Vec2{56.5f, 47.0f}));
  EXPECT_FLOAT_EQ(rig.At("Canvas/Card").x, start.x + 13.0f);
  EXPECT_FLOAT_EQ(rig.At("Canvas/Card").y, start.y + 6.0f);
}

// The move of 5 pixels stays under the threshold and sends nothing. The next one passes it and
// reports 12, counted from the press, and not the 7 since the last move. Otherwise a dragged
// object would stay 5 pixels behind the pointer.
TEST(PointerDispatch, MovementBeforeTheDragBeganIsCarriedByItsFirstMove) {
  PointerRig rig(Json::array({Box("Card", {0, 0}, {200, 200}, Json::array({Comp("DragProbe")}))}));
  const Vec2 p = rig.At("Canvas/Card");
  rig.Down(p);
  rig.Move(p + Vec2{5, 0});
  rig.Move(p + Vec2{12, 0});
  rig.Up(p + Vec2{12, 0});
  EXPECT_THAT(rig.t.Get<DragProbe>("Canvas/Card").deltas, ElementsAre(Vec2{12, 0}));
}

// The length of the move counts, not its larger side: (6, 6) is about 8.49 pixels long and begins
// a drag though neither side reaches 8. A move of exactly 8 is still a tap.
TEST(PointerDispatch, APressBecomesADragOnlyPastTheThreshold) {
  struct Case {
    Vec2 move;
    bool drag;
  };
  // The threshold is 8 pixels.
  for (const Case& c : {Case{{0, 0}, false}, Case{{8, 0}, false}, Case{{0, -8}, false}, Case{{8.5f, 0}, true},
                        Case{{6, 6}, true}, Case{{0, 30}, true}}) {
    SCOPED_TRACE(::testing::Message() << c.move.x << "," << c.move.y);
    ProbeCalls().clear();
    // The pad is pressed at its centre and reaches 100 pixels to each side, so even the move of 30
    // is released over it and only the distance decides between tap and drag.
    PointerRig rig(Json::array({Box("Pad", {100, 100}, {200, 200}, Json::array({Comp("TapProbe"), Comp("DragProbe")}))}));
    const Vec2 p = rig.At("Canvas/Pad");
    rig.Down(p);
    rig.Move(p + c.move);
    EXPECT_EQ(rig.Events().Dragging(), c.drag);
    rig.Up(p + c.move);
    if (c.drag)
      EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Pad", "OnDrag Canvas/Pad", "OnEndDrag Canvas/Pad"));
    else
      EXPECT_THAT(ProbeCalls(), ElementsAre("OnTap Canvas/Pad"));
  }
}

TEST(PointerDispatch, ATapNeedsTheReleaseOnTheTapHandlerOfThePress) {
  PointerRig rig(Json::array({Box("A", {0, 0}, {100, 100}, Json::array({Comp("TapProbe")})),
                              Box("B", {200, 0}, {100, 100}, Json::array({Comp("TapProbe")})),
                              Box("Plain", {400, 0}, {100, 100})}));
  // Moving far on an object that does not drag is still a tap.
  rig.Down(rig.At("Canvas/A"));
  // From the centre at 50 the pointer goes to 80, which is still on A, so the release finds the
  // handler that was pressed.
  rig.Move(rig.At("Canvas/A") + Vec2{30, 0});
  rig.Up(rig.At("Canvas/A") + Vec2{30, 0});
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnTap Canvas/A"));

  ProbeCalls().clear();
  // Two gestures that give no tap: pressed on A but released on B, and pressed on an object
  // without a handler but released on A.
  rig.Down(rig.At("Canvas/A"));
  rig.Up(rig.At("Canvas/B"));
  rig.Down(rig.At("Canvas/Plain"));
  rig.Up(rig.At("Canvas/A"));
  EXPECT_THAT(ProbeCalls(), IsEmpty());
}

TEST(PointerDispatch, SwitchedOffHandlersAndHiddenObjectsGetNothing) {
  PointerRig rig(Json::array({Box("Pad", {0, 0}, {100, 100},
                                  Json::array({Comp("TapProbe", {{"enabled", false}}), Comp("PressProbe")}))}));
  const Vec2 p = rig.At("Canvas/Pad");
  rig.Tap(p);
  // The tap handler that is off does not keep the press from the other handler on the same object.
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnPointerDown Canvas/Pad"));

  // The tap handler switched off between press and release.
  ProbeCalls().clear();
  rig.t.Get<TapProbe>("Canvas/Pad").SetEnabled(true);
  rig.Down(p);
  // The handler's state counts at the release as well, so the press is still reported but no tap
  // follows.
  rig.t.Get<TapProbe>("Canvas/Pad").SetEnabled(false);
  rig.Up(p);
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnPointerDown Canvas/Pad"));

  ProbeCalls().clear();
  rig.t.Get<TapProbe>("Canvas/Pad").SetEnabled(true);
  // Hiding the object silences its handlers although they are switched on, and the press is not
  // reported either.
  rig.t.Obj("Canvas/Pad").Hide();
  rig.Tap(p);
  EXPECT_THAT(ProbeCalls(), IsEmpty());
}

TEST(PointerDispatch, ASecondPointerIsIgnoredWhileTheFirstIsDown) {
  PointerRig rig(Json::array({Box("Card", {0, 0}, {100, 100}, Json::array({Comp("DragProbe")})),
                              Box("B", {300, 0}, {100, 100}, Json::array({Comp("TapProbe"), Comp("PressProbe")}))}));
  const Vec2 card = rig.At("Canvas/Card"), b = rig.At("Canvas/B");
  // The last argument is the pointer's id.
  rig.Down(card, 0);
  rig.Move(card + Vec2{20, 0}, 0);
  rig.Down(b, 1);
  rig.Move(b + Vec2{50, 0}, 1);
  rig.Up(b, 1);
  // Neither the press, the long move nor the release of pointer 1 may end or move the drag that
  // belongs to pointer 0.
  EXPECT_TRUE(rig.Events().Dragging());
  rig.Move(card + Vec2{40, 0}, 0);
  rig.Up(card + Vec2{40, 0}, 0);
  // Two OnDrag calls for the two moves of pointer 0; the 50 pixels of pointer 1 add none.
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnDrag Canvas/Card", "OnDrag Canvas/Card",
                                        "OnEndDrag Canvas/Card"));

  // Once the first pointer is up, another one drives the game.
  ProbeCalls().clear();
  rig.Down(b, 1);
  rig.Up(b, 1);
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnPointerDown Canvas/B", "OnTap Canvas/B"));
}

TEST(PointerDispatch, PointerEventsOffTheScreenEndGesturesQuietly) {
  const Json scene = CardAndSlot();
  {
    SCOPED_TRACE("a press off the screen is ignored with its release");
    ProbeCalls().clear();
    PointerRig rig(scene);
    // Left of the screen, so no gesture begins. The move and the release that follow lie over real
    // objects but have no press to belong to.
    rig.Down({-5, 100});
    EXPECT_FALSE(rig.Events().Pressed());
    rig.Move(rig.At("Canvas/Card"));
    rig.Up(rig.At("Canvas/Slot"));
    EXPECT_THAT(ProbeCalls(), IsEmpty());
  }
  {
    SCOPED_TRACE("a drag ending off the screen ends without a drop");
    ProbeCalls().clear();
    PointerRig rig(scene);
    const Vec2 card = rig.At("Canvas/Card");
    rig.Down(card);
    // The move is still delivered as a drag although its point is far outside; only the drop is
    // left out.
    rig.Move({-300, 5000});
    rig.Up({-300, 5000});
    EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnDrag Canvas/Card", "OnEndDrag Canvas/Card"));
  }
  {
    SCOPED_TRACE("a drop on nothing ends the drag");
    ProbeCalls().clear();
    PointerRig rig(scene);
    // This point is on the screen but outside both boxes.
    rig.Drag(rig.At("Canvas/Card"), {500, 50}, 1);
    EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnDrag Canvas/Card", "OnEndDrag Canvas/Card"));
  }
  {
    SCOPED_TRACE("a rect reaching past the edge is hit only on the screen");
    PointerRig rig(Json::array({Box("Wide", {-100, 0}, {200, 200})}));
    // The box reaches from x = -100 to 100, so both points are inside its rectangle, but only the
    // one at x = 50 is on the screen.
    EXPECT_EQ(rig.Hit({-50, 900}), nullptr);
    ASSERT_NE(rig.Hit({50, 900}), nullptr);
  }
}

TEST(PointerDispatch, ADraggedObjectDestroyedMidDragGetsNoMoreCalls) {
  PointerRig rig(CardAndSlot());
  const Vec2 card = rig.At("Canvas/Card");
  rig.Down(card);
  rig.Move(card + Vec2{20, 0});
  // The object that would receive the rest is gone, so neither the next move nor the release
  // brings a call, not even a drop on the slot. The release still ends the press.
  Destroy(rig.t.Obj("Canvas/Card"));
  rig.Move(card + Vec2{40, 0});
  rig.Up(rig.At("Canvas/Slot"));
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnDrag Canvas/Card"));
  EXPECT_FALSE(rig.Events().Pressed());
}

// The release of the first gesture never came. The new press closes the old drag with its
// OnEndDrag but makes no drop, although it lies on the slot, and then begins a gesture of its own
// there.
TEST(PointerDispatch, APressOfThePointerAlreadyDownFirstEndsItsGesture) {
  PointerRig rig(CardAndSlot());
  const Vec2 card = rig.At("Canvas/Card");
  rig.Down(card);
  rig.Move(card + Vec2{20, 0});
  rig.Down(rig.At("Canvas/Slot"));
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnDrag Canvas/Card", "OnEndDrag Canvas/Card"));
  EXPECT_TRUE(rig.Events().Pressed());
  EXPECT_EQ(rig.Events().PressedObject(), &rig.t.Obj("Canvas/Slot"));
}

// A drag of the card is under way, 40 pixels along; the slot lies elsewhere.
Vec2 StartDrag(PointerRig& rig) {
  // Leaves the pointer down, so the caller has to end or cut the gesture. By then the probe has
  // noted one OnBeginDrag and two OnDrag calls. Returns the screen point of the press.
  const Vec2 card = rig.At("Canvas/Card");
  rig.Down(card);
  rig.Move(card + Vec2{20, 0});
  rig.Move(card + Vec2{40, 0});
  return card;
}

TEST(GestureCancel, APauseASceneLoadOrALostReleaseEndsADragWithItsDragEndAndNoDrop) {
  struct Case {
    const char* label;
    // A plain function pointer is enough because the lambdas capture nothing; they get the rig as
    // an argument.
    void (*cut)(PointerRig&);
  };
  const Case cases[] = {
      {"the engine pauses (a full-screen ad opens)", [](PointerRig& rig) { rig.t.engine.SetPaused(true); }},
      {"a scene load is carried out",
       [](PointerRig& rig) {
         // The next scene has a card and a slot at the same paths, so the steps after the cut can
         // look them up again. The load is only asked for here and is carried out by the frame
         // that follows.
         rig.t.engine.AddSceneSource("Next", CanvasScene(1.0f, CardAndSlot()));
         rig.t.engine.LoadScene("Next");
         rig.t.engine.Frame();
       }},
      {"the same pointer presses again", [](PointerRig& rig) { rig.Down({500, 50}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProbeCalls().clear();
    PointerRig rig(CardAndSlot());
    StartDrag(rig);
    c.cut(rig);
    EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnDrag Canvas/Card", "OnDrag Canvas/Card",
                                          "OnEndDrag Canvas/Card"));
    EXPECT_FALSE(rig.Events().Dragging());
    // Each way of cutting the drag counts as one cancelled gesture, unlike a normal release.
    EXPECT_EQ(rig.Events().Cancels(), 1u);

    // The rest of the cut gesture, released over the slot, reaches nobody.
    rig.t.engine.SetPaused(false);
    rig.Move(rig.At("Canvas/Slot"));
    rig.Up(rig.At("Canvas/Slot"));
    EXPECT_EQ(CountOf("OnDrop Canvas/Slot <- Canvas/Card"), 0u);
    EXPECT_EQ(CountOf("OnEndDrag Canvas/Card"), 1u);
  }
}

TEST(GestureCancel, APauseFromInsideTheDragBeginEndsTheDragAsSoonAsTheBeginReturns) {
  PointerRig rig(Json::array({Box("Card", {20, 20}, {100, 100}, Json::array({Comp("DragProbe", {{"pausesOnBegin", true}})})),
                              Box("Slot", {300, 500}, {100, 100}, Json::array({Comp("DropProbe")})),
                              Box("Pad", {300, 20}, {100, 100}, Json::array({Comp("TapProbe")}))}));
  // One batch: the whole drag, then a tap; everything after the pause belongs to the ad.
  const Vec2 card = rig.At("Canvas/Card"), slot = rig.At("Canvas/Slot"), pad = rig.At("Canvas/Pad");
  // Queued directly, so that one frame gets all six inputs and the pause falls in the middle of
  // them.
  for (PointerInput in : {PointerInput{PointerAction::Down, card}, PointerInput{PointerAction::Move, card + Vec2{30, 0}},
                          PointerInput{PointerAction::Move, slot}, PointerInput{PointerAction::Up, slot},
                          PointerInput{PointerAction::Down, pad}, PointerInput{PointerAction::Up, pad}})
    rig.Events().Queue(in);
  rig.t.engine.Frame();
  // The first move begins the drag, and the handler pauses the engine from inside OnBeginDrag. Not
  // even the OnDrag of that same move follows; the drag end comes next, so the begin does not stay
  // without its end.
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnEndDrag Canvas/Card"));
  EXPECT_TRUE(rig.t.engine.Paused());
  EXPECT_FALSE(rig.Events().Pressed());
  rig.t.engine.SetPaused(false);
  rig.t.engine.RunFrames(3);
  // The list is unchanged after the pause, so the rest of the batch was dropped and not kept for
  // later.
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnEndDrag Canvas/Card"));
}

TEST(GestureCancel, APauseFromInsideTheDropStillEndsTheDragOnce) {
  PointerRig rig(Json::array({Box("Card", {20, 20}, {100, 100}, Json::array({Comp("DragProbe")})),
                              Box("Slot", {300, 500}, {100, 100}, Json::array({Comp("DropProbe", {{"pausesOnDrop", true}})}))}));
  rig.Drag(rig.At("Canvas/Card"), rig.At("Canvas/Slot"), 2);
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnDrag Canvas/Card", "OnDrag Canvas/Card",
                                        "OnDrop Canvas/Slot <- Canvas/Card", "OnEndDrag Canvas/Card"));
  // The release was already being handled when the pause came, so the drag ends in the normal way,
  // once, and does not count as cancelled.
  EXPECT_EQ(rig.Events().Cancels(), 0u);
}

TEST(GestureCancel, NoPointerInputReachesThePausedGameNorWaitsForItsReturn) {
  PointerRig rig(Json::array({Box("Pad", {0, 0}, {100, 100}, Json::array({Comp("TapProbe"), Comp("PressProbe")}))}));
  const Vec2 p = rig.At("Canvas/Pad");
  {
    SCOPED_TRACE("a tap made while paused");
    rig.t.engine.SetPaused(true);
    rig.Tap(p);
    // An input left in the queue would be carried out on the first frame after the pause, as a tap
    // the player made on something else.
    EXPECT_THAT(rig.Events().Queued(), IsEmpty());
    rig.t.engine.SetPaused(false);
    rig.t.engine.Frame();
    EXPECT_THAT(ProbeCalls(), IsEmpty());
  }
  {
    SCOPED_TRACE("a press queued just before the pause began");
    // Only queued and not yet dispatched, so the pause has to throw it away. The release below
    // then finds no press to complete.
    rig.Events().Queue({PointerAction::Down, p, 0});
    rig.t.engine.SetPaused(true);
    rig.t.engine.SetPaused(false);
    rig.Up(p);
    EXPECT_THAT(ProbeCalls(), IsEmpty());
  }
  {
    SCOPED_TRACE("a press held through the pause is no tap");
    // This press is dispatched before the pause, so its OnPointerDown is noted. The pause cancels
    // the gesture, and the release afterwards makes no tap of it.
    rig.Down(p);
    rig.t.engine.SetPaused(true);
    rig.t.engine.SetPaused(false);
    rig.Up(p);
    EXPECT_THAT(ProbeCalls(), ElementsAre("OnPointerDown Canvas/Pad"));
  }
  // Only the press held through the pause was a gesture under way; the first two blocks had none
  // to cancel.
  EXPECT_EQ(rig.Events().Cancels(), 1u);
}

TEST(PointerDispatch, AHandlerThatThrowsIsLoggedAndTheGameGoesOn) {
  PointerRig rig(Json::array({Box("Pad", {0, 0}, {100, 100}, Json::array({Comp("TapProbe", {{"throws", true}})})),
                              Box("Card", {200, 0}, {100, 100}, Json::array({Comp("DragProbe", {{"throwsOnBegin", true}})}))}));
  rig.Tap(rig.At("Canvas/Pad"));
  rig.Tap(rig.At("Canvas/Pad"));
  // The second tap arrives too, so a handler that has thrown stays in use. Each throw gives an
  // error line of its own.
  EXPECT_EQ(CountOf("OnTap Canvas/Pad"), 2u);
  EXPECT_EQ(ErrorsMentioning(rig.t.engine, "TapProbe.OnTap"), 2u);

  ProbeCalls().clear();
  rig.Drag(rig.At("Canvas/Card"), rig.At("Canvas/Card") + Vec2{0, 30}, 2);
  // An exception in OnBeginDrag does not undo the drag: both moves and the end still reach the
  // handler.
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnBeginDrag Canvas/Card", "OnDrag Canvas/Card", "OnDrag Canvas/Card",
                                        "OnEndDrag Canvas/Card"));
  EXPECT_EQ(ErrorsMentioning(rig.t.engine, "DragProbe.OnBeginDrag"), 1u);
}

// The press handler queues the matching release while the press is being dispatched. Dispatch()
// leaves that input for its next call, so a handler that keeps queueing cannot hold one dispatch
// up for ever. The pointer stays pressed between the two calls, and the second one turns the
// release into a tap.
TEST(PointerDispatch, InputQueuedByAHandlerWaitsForTheNextDispatch) {
  PointerRig rig(Json::array({Box("Pad", {0, 0}, {100, 100},
                                  Json::array({Comp("TapProbe"), Comp("PressProbe", {{"queueRelease", true}})}))}));
  rig.Events().Queue({PointerAction::Down, rig.At("Canvas/Pad"), 0});
  rig.Events().Dispatch();
  EXPECT_EQ(rig.Events().Queued().size(), 1u);
  EXPECT_TRUE(rig.Events().Pressed());
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnPointerDown Canvas/Pad"));
  rig.Events().Dispatch();
  EXPECT_FALSE(rig.Events().Pressed());
  EXPECT_THAT(ProbeCalls(), ElementsAre("OnPointerDown Canvas/Pad", "OnTap Canvas/Pad"));
}

}  // namespace
}  // namespace tb::testing
