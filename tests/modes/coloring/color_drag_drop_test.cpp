/*
 * Drives the drag handlers of the colour swatches and the drop handler of the picture's parts
 * directly, with pointer events made for the purpose, then runs the engine forward so that fades
 * can play. A drag counts towards an interstitial, in the preferences, when it begins. A drop
 * fills a part, colours it and its mirror, and shows the tick bar in place of the palette, which
 * DisableTickbar brings back. Each test builds its own ColoringGame, so the counts start at zero.
 * RunTo takes a time on the game clock, not a duration.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "coloring_test_scene.h"
#include "modes/coloring/drag_line.h"
#include "platform/ui/canvas_group.h"

namespace tb {
namespace {

using coloring_test::ColoringGame;
using coloring_test::kBlue;
using coloring_test::kRed;
using coloring_test::kWhite;
using testing::RunTo;
using coloring_test::SceneLayout;

// The splash effects of the trace, as the paths that made them.
std::vector<std::string> Splashes(ColoringGame& g) {
  std::vector<std::string> out;
  // Lines for other states of the same clip are left out, so one sound counts once.
  for (const auto& l : g.t.engine.Trace().Of("audio"))
    if (l["clip"] == "sfx_splash" && l["state"] == "playing") out.push_back(l["audio"]);
  return out;
}

TEST(ColorDragable, EveryFourthDragBeginAsksForAnInterstitialAndStartsTheCountAgain) {
  ColoringGame g;
  ColorDragable& red = g.Swatch("Red");
  // For drag n, counted from 1, the index is n mod 4 and the ads are n / 4 rounded down: drag 8
  // writes 0 and brings the second ad.
  const std::vector<int> expectedIndex{1, 2, 3, 0, 1, 2, 3, 0, 1};
  const std::vector<int> expectedAds{0, 0, 0, 1, 1, 1, 1, 2, 2};
  for (size_t i = 0; i < expectedIndex.size(); ++i) {
    PointerEvent e = g.DragOf(&red.Object());
    red.OnBeginDrag(e);
    // Released away from every part: no drop, yet the drag counted.
    red.OnEndDrag(e);
    EXPECT_EQ(g.t.engine.Prefs().GetInt("colorwatchadindex"), expectedIndex[i]) << "drag " << i + 1;
    EXPECT_EQ(g.Interstitials(), expectedAds[i]) << "drag " << i + 1;
  }
  EXPECT_TRUE(g.Shown("ColorsBar"));
}

TEST(ColorDragable, TheFourthDragBeginWritesZeroEvenWithoutAnAdService) {
  ColoringGame g(SceneLayout{.withAds = false});
  // Starting from a stored 3 makes the next drag the fourth.
  g.t.engine.Prefs().SetInt("colorwatchadindex", 3);
  PointerEvent e = g.DragOf(&g.Swatch("Blue").Object());
  g.Swatch("Blue").OnBeginDrag(e);
  EXPECT_EQ(g.t.engine.Prefs().GetInt("colorwatchadindex"), 0);
  EXPECT_EQ(g.Interstitials(), 0);
}

TEST(ColorDragable, FollowsThePointerInCanvasUnitsAndSpringsBackWhenReleasedAwayFromEveryPart) {
  ColoringGame g;
  ColorDragable& red = g.Swatch("Red");
  SceneObject& o = red.Object();
  CanvasGroup& group = g.t.Get<CanvasGroup>("Canvas/ColorsBar/Red");
  // Moved away from where the scene put it, to show that the position to return to is taken again
  // when the drag begins.
  o.Rect().position = Vec2{30.0f, 40.0f};
  o.Rect().rotation = Vec3{5.0f, 6.0f, 45.0f};

  PointerEvent e = g.DragOf(&o);
  red.OnBeginDrag(e);
  EXPECT_EQ(red.originalPosition, (Vec2{30.0f, 40.0f}));
  EXPECT_EQ(o.Rect().rotation, (Vec3{0.0f, 0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(group.alpha, 0.5f);
  EXPECT_FALSE(group.blocksRaycasts);

  // The canvas draws at scale 2: 8 pixels are 4 canvas units.
  e.delta = Vec2{8.0f, -6.0f};
  red.OnDrag(e);
  e.delta = Vec2{2.0f, 10.0f};
  red.OnDrag(e);
  // The deltas add up after halving: (30 + 4 + 1, 40 - 3 + 5) is (35, 42).
  EXPECT_EQ(o.Rect().position, (Vec2{35.0f, 42.0f}));

  red.OnEndDrag(e);
  EXPECT_EQ(o.Rect().position, (Vec2{30.0f, 40.0f}));
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
  EXPECT_TRUE(group.blocksRaycasts);
  EXPECT_TRUE(g.Shown("ColorsBar"));
  EXPECT_FALSE(g.Shown("TickBar"));
}

TEST(ColorDragable, TakesItsHomePositionWhenCreated) {
  ColoringGame g;
  EXPECT_EQ(g.Swatch("Blue").originalPosition, (Vec2{60.0f, 20.0f}));
  g.Swatch("Blue").Object().Rect().position = Vec2{1.0f, 2.0f};
  g.Swatch("Blue").ReturnToOriginalPosition();
  EXPECT_EQ(g.Swatch("Blue").Object().Rect().position, (Vec2{60.0f, 20.0f}));
}

TEST(ColorDropable, ADropFadesThePartAndItsMirrorToTheSwatchColourAndSwapsThePaletteForTheTickBar) {
  ColoringGame g;
  ColorDragable& blue = g.Swatch("Blue");
  CanvasGroup& group = g.t.Get<CanvasGroup>("Canvas/ColorsBar/Blue");
  g.DragAndDrop("Blue", 1);

  EXPECT_EQ(Splashes(g), std::vector<std::string>{g.Part(1).Object().Path()}) << "one splash, at the drop";
  EXPECT_FALSE(g.Shown("ColorsBar"));
  EXPECT_TRUE(g.Shown("TickBar"));
  EXPECT_TRUE(g.Part(1).filled);
  EXPECT_EQ(g.Part(1).dragId, 2);
  EXPECT_EQ(g.Checker().filledCount, 1);
  // Put back at once, but hidden with the palette before its drag could end.
  EXPECT_EQ(blue.Object().Rect().position, (Vec2{60.0f, 20.0f}));
  EXPECT_FLOAT_EQ(group.alpha, 0.5f);
  EXPECT_FALSE(group.blocksRaycasts);

  RunTo(g.t, 1.0);
  EXPECT_EQ(g.PartColor(1), kBlue);
  EXPECT_EQ(g.MirrorColor(1), kBlue);
  EXPECT_EQ(g.PartColor(0), kWhite);
  EXPECT_EQ(g.MirrorColor(0), kWhite);

  // Showing the palette again also ends the drag that the drop cut short: the swatch is opaque and
  // takes pointers once more.
  g.Part(1).DisableTickbar();
  EXPECT_TRUE(g.Shown("ColorsBar"));
  EXPECT_FALSE(g.Shown("TickBar"));
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
  EXPECT_TRUE(group.blocksRaycasts);
  EXPECT_EQ(blue.Object().Rect().position, (Vec2{60.0f, 20.0f}));
}

TEST(ColorDropable, FadesBothImagesOverHalfASecondWithQuadraticEaseInOutThenReturnsTheSwatch) {
  ColoringGame g;
  RunTo(g.t, 1.0);
  g.DragAndDrop("Red", 0);
  // Moved after the drop: only the fade's completion puts it back again.
  g.Swatch("Red").Object().Rect().position = Vec2{300.0f, 300.0f};
  struct Sample {
    double at;
    float green;  // white fading to red: green falls as 1 - eased fraction
  };
  // The fade runs from 1.0 to 1.5. At 1.1 a fifth has passed, eased to 2 * 0.2 * 0.2 = 0.08, which
  // leaves green at 0.92; at 1.45 nine tenths have passed, eased to 1 - 2 * 0.1 * 0.1 = 0.98,
  // which leaves 0.02.
  for (const Sample& s : {Sample{1.1, 0.92f}, Sample{1.25, 0.5f}, Sample{1.45, 0.02f}}) {
    RunTo(g.t, s.at + 0.001);
    EXPECT_NEAR(g.PartColor(0).g, s.green, 0.01) << "at " << s.at;
    EXPECT_NEAR(g.MirrorColor(0).g, s.green, 0.01) << "at " << s.at;
    EXPECT_FLOAT_EQ(g.PartColor(0).r, 1.0f);
    EXPECT_EQ(g.Swatch("Red").Object().Rect().position, (Vec2{300.0f, 300.0f})) << "at " << s.at;
  }
  RunTo(g.t, 1.6);
  EXPECT_EQ(g.PartColor(0), kRed);
  EXPECT_EQ(g.MirrorColor(0), kRed);
  EXPECT_EQ(g.Swatch("Red").Object().Rect().position, (Vec2{10.0f, 20.0f}));
}

TEST(ColorDropable, TwoQuickDropsOnOnePartCountOnceAndEndInTheSecondColour) {
  ColoringGame g;
  g.DragAndDrop("Red", 0);
  RunTo(g.t, 0.2);
  g.Part(0).DisableTickbar();
  g.DragAndDrop("Blue", 0);
  EXPECT_EQ(g.Checker().filledCount, 1);
  // Both fades, begun at 0 and 0.2, would be over by about 0.7, so a first fade that still wrote
  // its colour last would be seen here.
  RunTo(g.t, 1.5);
  EXPECT_EQ(g.PartColor(0), kBlue);
  EXPECT_EQ(g.MirrorColor(0), kBlue);
  EXPECT_EQ(g.Part(0).dragId, 2);
}

struct NotASwatch {
  const char* name;
  const char* dragged;  // nullptr: the event carries no dragged object
};

// GoogleTest finds this by its name and the argument's namespace, and prints the case's name
// instead of its raw bytes.
void PrintTo(const NotASwatch& c, std::ostream* os) { *os << c.name; }

class ColorDropableIgnores : public ::testing::TestWithParam<NotASwatch> {};

TEST_P(ColorDropableIgnores, ADropThatCarriesNoSwatch) {
  ColoringGame g;
  SceneObject* dragged = GetParam().dragged ? &g.t.Obj(GetParam().dragged) : nullptr;
  PointerEvent e = g.DragOf(dragged);
  g.Part(0).OnDrop(e);
  // Long enough for a half-second fade to finish, so one started by mistake would show in the
  // colours.
  RunTo(g.t, 1.0);
  EXPECT_FALSE(g.Part(0).filled);
  EXPECT_EQ(g.Checker().filledCount, 0);
  EXPECT_EQ(g.PartColor(0), kWhite);
  EXPECT_EQ(g.MirrorColor(0), kWhite);
  EXPECT_TRUE(g.Shown("ColorsBar"));
  EXPECT_FALSE(g.Shown("TickBar"));
  EXPECT_TRUE(Splashes(g).empty());
}

INSTANTIATE_TEST_SUITE_P(Drops, ColorDropableIgnores,
                         ::testing::Values(NotASwatch{"ADragLine", "Canvas/Line"}, NotASwatch{"NothingDragged", nullptr},
                                           NotASwatch{"APlainObject", "Canvas/HomeButton"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorDropable, ADropStillColoursAndCountsWithoutACheckerOrAdService) {
  ColoringGame g(SceneLayout{.withAds = false});
  // The part can no longer reach the checker through Instance, but the object itself stays in the
  // scene, so its count can still be read as 0.
  ResultCheck::Instance.Reset();
  g.DragAndDrop("Red", 2);
  RunTo(g.t, 1.0);
  EXPECT_TRUE(g.Part(2).filled);
  EXPECT_EQ(g.PartColor(2), kRed);
  EXPECT_EQ(g.Checker().filledCount, 0);
}

TEST(ColorDropable, AFadeThatOutlivesItsSwatchEndsWithoutTouchingIt) {
  ColoringGame g;
  g.DragAndDrop("Red", 0);
  g.t.engine.AddSceneSource("Elsewhere", R"({"objects": [{"name": "Empty"}]})");
  // The scene changes while the fade, begun at 0, still has about half a second to go, so its end
  // comes after the swatch has gone.
  g.t.engine.LoadScene("Elsewhere");
  RunTo(g.t, 1.0);
  EXPECT_EQ(g.t.engine.SceneName(), "Elsewhere");
  for (const LogLine& line : g.t.engine.Log().Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST(DragLine, WritesStartDragingWhenADragBeginsAndNothingElse) {
  ColoringGame g;
  DragLine& line = g.t.Get<DragLine>("Canvas/Line");
  PointerEvent e = g.DragOf(&line.Object());
  line.OnBeginDrag(e);
  e.delta = Vec2{50.0f, 50.0f};
  line.OnDrag(e);
  line.OnEndDrag(e);
  EXPECT_EQ(g.t.engine.Log().Count("START DRAGING"), 1u);
  // A swatch would have moved by this delta; the line stays put, and its drags do not count
  // towards an ad.
  EXPECT_EQ(line.Object().Rect().position, (Vec2{0.0f, 0.0f}));
  EXPECT_EQ(g.t.engine.Prefs().GetInt("colorwatchadindex"), 0);
}

}  // namespace
}  // namespace tb
