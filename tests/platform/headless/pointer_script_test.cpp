/*
 * Checks which pointer events a PointerScript queues and in which frame, then plays a scripted
 * drag through a whole engine. Most tests use FeedFrames, which passes the time by hand and
 * records the queue before dispatching it. The last test instead attaches ScriptedBackend, so the
 * script is fed from the engine's own input polling and its frame time.
 */
#include "platform/headless/pointer_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../ui/pointer_probes.h"
#include "../ui/ui_scene.h"
#include "platform/ui/rect_math.h"
#include "test_support.h"

namespace tb::testing {
namespace {

using ::testing::ElementsAre;

// One queued event and the frame it came in. The defaulted comparison is exact, also for
// positions, so the expected coordinates are chosen to come out without rounding.
struct Fed {
  int frame;
  PointerAction action;
  Vec2 position;
  friend bool operator==(const Fed&, const Fed&) = default;
};

// Feeds the script once a frame for `frames` frames of 1/60 s and lists what it queued when.
std::vector<Fed> FeedFrames(PointerScript& script, int frames) {
  TestEngine t;
  EventSystem events(t.engine);
  std::vector<Fed> fed;
  for (int i = 0; i < frames; ++i) {
    script.Feed(events, i / 60.0);
    // The queue is read before Dispatch, which empties it, so an event is listed just in the frame
    // that queued it.
    for (const PointerInput& in : events.Queued()) fed.push_back({i, in.action, in.position});
    events.Dispatch();
  }
  return fed;
}

TEST(PointerScript, ATapIsAPressAndAReleaseInTheNextFrame) {
  PointerScript script;
  // At 60 frames a second 0.5 s is frame 30, and the release follows in frame 31.
  script.Tap(0.5, {10, 20});
  EXPECT_THAT(FeedFrames(script, 40),
              ElementsAre(Fed{30, PointerAction::Down, {10, 20}}, Fed{31, PointerAction::Up, {10, 20}}));
  EXPECT_TRUE(script.Finished());
}

TEST(PointerScript, ADragMovesOnceAFrameAlongTheLineAndReleasesAfterTheLastMove) {
  PointerScript script;
  // 0.05 s is three frames, so the line is split into three moves of (10, -20), starting in the
  // frame after the press.
  script.Drag(1.0, {0, 0}, {30, -60}, 0.05);
  EXPECT_THAT(FeedFrames(script, 70),
              ElementsAre(Fed{60, PointerAction::Down, {0, 0}}, Fed{61, PointerAction::Move, {10, -20}},
                          Fed{62, PointerAction::Move, {20, -40}}, Fed{63, PointerAction::Move, {30, -60}},
                          Fed{64, PointerAction::Up, {30, -60}}));
}

TEST(PointerScript, AnInstantDragStillMovesOnce) {
  PointerScript script;
  // With no duration there is still one move to the end point, so press, move and release take
  // three separate frames.
  script.Drag(0.0, {5, 5}, {50, 5}, 0.0);
  EXPECT_THAT(FeedFrames(script, 5), ElementsAre(Fed{0, PointerAction::Down, {5, 5}}, Fed{1, PointerAction::Move, {50, 5}},
                                                 Fed{2, PointerAction::Up, {50, 5}}));
}

TEST(PointerScript, GesturesScheduledOutOfOrderAreFedInTimeOrderAndALateFeedCatchesUp) {
  PointerScript script;
  script.Tap(2.0, {2, 2});
  script.Tap(1.0, {1, 1});
  TestEngine t;
  EventSystem events(t.engine);
  script.Feed(events, 0.99);
  EXPECT_TRUE(events.Queued().empty());
  // Both taps are overdue at 5.0, so one call queues all four events, the tap at 1.0 before the
  // one at 2.0 although it was added second.
  script.Feed(events, 5.0);
  std::vector<Vec2> positions;
  for (const PointerInput& in : events.Queued()) positions.push_back(in.position);
  EXPECT_THAT(positions, ElementsAre(Vec2{1, 1}, Vec2{1, 1}, Vec2{2, 2}, Vec2{2, 2}));
  EXPECT_EQ(script.Pending(), 0u);
}

class ScriptedBackend : public Backend {
 public:
  ScriptedBackend(Engine& engine, PointerScript& script) : engine_(engine), script_(script) {}
  void PollInput() override { script_.Feed(engine_.Events(), engine_.FrameTime()); }

 private:
  Engine& engine_;
  PointerScript& script_;
};

TEST(PointerScript, AScriptedDragCarriesACardOntoASlotThroughTheEngine) {
  // The probes write to a list shared between tests, so entries from earlier ones are cleared
  // first.
  ProbeCalls().clear();
  TestEngine t;
  Json card = Box("Card", {20, 20}, {50, 50}, Json::array({{{"type", "DragProbe"}, {"follow", true}}}));
  Json slot = Box("Slot", {200, 300}, {50, 50}, Json::array({{{"type", "DropProbe"}}}));
  // The slot is drawn over the card, so the card never hides it from the release.
  t.Load("Table", CanvasScene(2.0f, Json::array({card, slot})));
  PointerScript script;
  ScriptedBackend backend(t.engine, script);
  t.engine.SetBackend(&backend);

  // Both centres are taken before the drag, because the card's own centre moves with it.
  const Vec2 from = ScreenCenter(t.Obj("Canvas/Card")), to = ScreenCenter(t.Obj("Canvas/Slot"));
  script.Drag(0.5, from, to, 0.25);
  // The drag ends at 0.75 s, which leaves a quarter second for the release to be handled.
  t.engine.Advance(1.0);
  // The engine must let go of the backend here, since backend is declared after t and is destroyed
  // before it.
  t.engine.SetBackend(nullptr);

  ASSERT_GE(ProbeCalls().size(), 2u);
  EXPECT_EQ(ProbeCalls()[ProbeCalls().size() - 2], "OnDrop Canvas/Slot <- Canvas/Card");
  EXPECT_EQ(ProbeCalls().back(), "OnEndDrag Canvas/Card");
  // The card followed the pointer all the way: the pixel distance over the scale factor 2.
  const Vec2 moved = t.Obj("Canvas/Card").Rect().position - Vec2{20, 20};
  EXPECT_NEAR(moved.x, (to.x - from.x) / 2.0f, 1e-3f);
  // Screen y and rect y run in opposite directions, hence the minus sign. A pointer offset of -560
  // pixels is a move of 280 units up.
  EXPECT_NEAR(moved.y, -(to.y - from.y) / 2.0f, 1e-3f);
}

}  // namespace
}  // namespace tb::testing
