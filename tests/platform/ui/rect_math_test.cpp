/*
 * Loads small scenes and checks where their rects land in screen pixels, and which screen points
 * hit them. Scenes give positions in canvas units with y up, while results come back in pixels
 * with y down, so expected values are flipped against the screen height of 960. The cases build up
 * from plain anchors through stretch, rotation, scale and the animator's pose to the scale factor
 * a canvas works out from the screen size.
 */
#include "platform/ui/rect_math.h"

#include <gtest/gtest.h>

#include "platform/media/animator.h"
#include "platform/ui/canvas.h"
#include "test_support.h"
#include "ui_scene.h"

namespace tb::testing {
namespace {

void ExpectNear(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Spells out anchor, position, size and pivot; cases that leave fields out use plain Json instead,
// so that the defaults are tested too.
Json Rect(Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot) {
  return {{"anchor", {anchor.x, anchor.y}}, {"pos", {pos.x, pos.y}}, {"size", {size.x, size.y}}, {"pivot", {pivot.x, pivot.y}}};
}

// The default screen is 540 x 960 pixels.
struct Layout {
  // The canvas gets a fixed scale, so expected pixels do not depend on how a canvas scales itself
  // to the screen.
  explicit Layout(Json children, float scale = 1.0f) { t.Load("Layout", CanvasScene(scale, std::move(children))); }
  SceneObject& Obj(const std::string& path) { return t.Obj(path); }
  TestEngine t;
};

TEST(RectMath, AnAnchoredRectLandsOnScreenThroughTheCanvasScale) {
  Layout l(Json::array({Group("Box", {10, 20}, {30, 40})}), 2.0f);
  const auto corners = ScreenCorners(l.Obj("Canvas/Box"));
  // Canvas units are y up from the bottom left; pixels are y down from the top left.
  ExpectNear(corners[0], {20, 920});
  // Corners run bottom left, top left, top right, bottom right. The top edge is at (20 + 40) * 2 =
  // 120 pixels from the bottom, which is 960 - 120 = 840 from the top.
  ExpectNear(corners[1], {20, 840});
  ExpectNear(corners[2], {80, 840});
  ExpectNear(corners[3], {80, 920});
  ExpectNear(ScreenCenter(l.Obj("Canvas/Box")), {50, 880});
}

TEST(RectMath, AnchorsPivotsAndStretchPlaceChildrenInTheirParent) {
  struct Case {
    const char* label;
    Json rect;
    Vec2 bottomLeft, topRight;  // canvas units = pixels at scale 1, y up
  };
  // The parent spans (100, 200) to (300, 600).
  const Case cases[] = {
      {"centred by default", {{"size", {20, 10}}}, {190, 395}, {210, 405}},
      {"top right to top right", Rect({1, 1}, {0, 0}, {50, 50}, {1, 1}), {250, 550}, {300, 600}},
      {"offset from the bottom left", Rect({0, 0}, {5, 7}, {10, 10}, {0, 0}), {105, 207}, {115, 217}},
      {"pivot at the centre of an anchored corner", Rect({0, 1}, {0, 0}, {40, 20}, {0.5f, 0.5f}), {80, 590}, {120, 610}},
      {"stretch fills the parent", {{"stretch", true}, {"size", {0, 0}}}, {100, 200}, {300, 600}},
      {"stretch with a negative size is an inset", {{"stretch", true}, {"size", {-20, -40}}}, {110, 220}, {290, 580}},
      {"stretch moved by its position", {{"stretch", true}, {"size", {0, 0}}, {"pos", {10, -10}}}, {110, 190}, {310, 590}},
      {"rotation about x and y is ignored", {{"size", {20, 10}}, {"rotation", {45, 60, 0}}}, {190, 395}, {210, 405}},
  };
  // Without stretch, the pivot sits at the anchor point plus the position: anchor (0, 1) is the
  // parent's corner (100, 600), and a centred 40 x 20 rect reaches from (80, 590) to (120, 610).
  // With stretch, the size is added to the parent's: 200 - 20 = 180 wide, centred, gives 110 to
  // 290.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Json child = {{"name", "Child"}, {"rect", c.rect}};
    Layout l(Json::array({Group("Parent", {100, 200}, {200, 400}, Json::array(), Json::array({child}))}));
    const auto corners = ScreenCorners(l.Obj("Canvas/Parent/Child"));
    // Bottom left and top right are enough here, because none of these rects ends up turned on the
    // screen.
    ExpectNear(corners[0], {c.bottomLeft.x, 960 - c.bottomLeft.y});
    ExpectNear(corners[2], {c.topRight.x, 960 - c.topRight.y});
  }
}

TEST(RectMath, HitTestingFollowsRotationAndScale) {
  struct Case {
    const char* label;
    Json rect;
    Vec2 point;  // canvas units from the rect's centre at (270, 480)
    bool inside;
  };
  // A bar 200 wide and 20 tall, centred on the screen.
  auto bar = [](float rotation, Vec2 scale) {
    return Json{{"size", {200, 20}}, {"rotation", rotation}, {"scale", {scale.x, scale.y}}};
  };
  // Unscaled, the bar reaches 100 along and 10 across from its centre, and positive angles turn
  // counterclockwise. At 45 degrees, (60, 60) lies about 85 along the bar and 0 across, so it
  // hits; (60, -60) lies 85 across, so it misses. Scale 3 raises the half height to 30, which
  // takes in 25; scale 0.5 cuts the half width to 50, which leaves out 60.
  const Case cases[] = {
      {"upright: along the bar", bar(0, {1, 1}), {90, 0}, true},
      {"upright: above the bar", bar(0, {1, 1}), {0, 30}, false},
      {"turned a quarter: along the old bar", bar(90, {1, 1}), {90, 0}, false},
      {"turned a quarter: along the new bar", bar(90, {1, 1}), {0, 90}, true},
      {"turned 45 degrees: on the diagonal", bar(45, {1, 1}), {60, 60}, true},
      {"turned 45 degrees: off the diagonal", bar(45, {1, 1}), {60, -60}, false},
      {"scaled up about the pivot", bar(0, {1, 3}), {0, 25}, true},
      {"scaled down about the pivot", bar(0, {0.5f, 1}), {60, 0}, false},
      {"mirrored", bar(0, {-1, 1}), {90, 0}, true},
      {"squashed flat is never hit", bar(0, {0, 1}), {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Layout l(Json::array({{{"name", "Bar"}, {"rect", c.rect}}}));
    // The point's y is subtracted because it counts upwards and pixels count downwards.
    const Vec2 screen{270 + c.point.x, 480 - c.point.y};
    EXPECT_EQ(ContainsScreenPoint(l.Obj("Canvas/Bar"), screen), c.inside);
  }
}

TEST(RectMath, RotationTurnsChildrenAboutTheParentPivot) {
  // A child to the right of its parent's centre ends up above it after a quarter turn.
  Json child = {{"name", "Child"}, {"rect", {{"pos", {100, 0}}, {"size", {10, 10}}}}};
  Json parent = {{"name", "Parent"}, {"rect", {{"size", {50, 50}}, {"rotation", 90}}}, {"children", Json::array({child})}};
  Layout l(Json::array({parent}), 2.0f);
  // The child's 100 units become 200 pixels at scale 2, and the quarter turn points them up the
  // screen.
  ExpectNear(ScreenCenter(l.Obj("Canvas/Parent/Child")), {270, 480 - 200});
  // The way back: the same pixel, taken through the parent's turn and the canvas scale, must give
  // the child's own origin.
  const auto local = ScreenToLocal(l.Obj("Canvas/Parent/Child"), {270, 280});
  ASSERT_TRUE(local.has_value());
  ExpectNear(*local, {0, 0});
}

TEST(RectMath, TheAnimatorPoseMovesTheDrawnRectButNotTheHitRect) {
  Layout l(Json::array({{{"name", "Dancer"}, {"rect", {{"size", {100, 50}}}}}}));
  SceneObject& dancer = l.Obj("Canvas/Dancer");
  auto& anim = dancer.AddComponent<Animator>();
  // The offset moves the centre from (270, 480) to (300, 440) on screen, up being a smaller y. The
  // bottom left corner, at (-100, -25) from the centre once scaled, turns to (25, -100) and so
  // lands at (325, 540).
  anim.offset = {30, 40};
  anim.scale = {2, 1};
  anim.rotation = 90;

  const auto drawn = ScreenCorners(dancer, RectPose::WithAnimator);
  // 200 x 50 after the pose's scale; a quarter turn makes it 50 wide and 200 tall, about (300, 520).
  ExpectNear(drawn[0], {325, 540});
  ExpectNear(drawn[2], {275, 340});
  ExpectNear(PlaceRect(dancer, RectPose::WithAnimator).ScreenCenter(), {300, 440});
  // Without the pose argument the rect stays where the scene put it.
  ExpectNear(ScreenCenter(dancer), {270, 480});
  EXPECT_TRUE(ContainsScreenPoint(dancer, {310, 480}));
}

TEST(RectMath, ObjectsWithoutACanvasAreLaidOutOnTheScreenAtScaleOne) {
  TestEngine t;
  t.Load("Bare", R"({"objects": [{"name": "Loose", "rect": {"anchor": [0, 0], "pivot": [0, 0], "pos": [10, 10], "size": [20, 20]}}]})");
  EXPECT_FLOAT_EQ(CanvasScaleFactor(t.Obj("Loose")), 1.0f);
  ExpectNear(ScreenCenter(t.Obj("Loose")), {20, 940});
}

// Match 0 follows the width ratio and 1 the height ratio; between them the ratios blend as powers,
// not as a plain average. At 2160 x 1920 they are 2 and 1, so match 0.5 gives the square root of
// 2, not 1.5.
TEST(RectMath, TheCanvasScaleFollowsTheScreenAgainstItsReferenceResolution) {
  struct Case {
    int width, height;
    float match;
    float scale;
    bool expand = false;
  };
  // An expanding canvas takes the smaller ratio, whatever its match: a tall phone and a tablet
  // both show the whole 1080x1920 reference rect.
  for (const Case& c : {Case{540, 960, 0.5f, 0.5f}, Case{1080, 960, 0.0f, 1.0f}, Case{1080, 960, 1.0f, 0.5f},
                        Case{2160, 1920, 0.5f, 1.41421356f}, Case{540, 960, 0.5f, 0.5f, true},
                        Case{1080, 2340, 0.5f, 1.0f, true}, Case{768, 1024, 0.5f, 0.533333f, true},
                        Case{1080, 960, 0.0f, 0.5f, true}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " match " << c.match << " expand " << c.expand);
    EngineOptions options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    TestEngine t(options);
    // Written out instead of using CanvasScene, which would fix the scale that is under test.
    t.Load("Canvas", Json{{"objects", Json::array({{{"name", "Canvas"},
                                                     {"components", Json::array({{{"type", "Canvas"}, {"match", c.match}, {"expand", c.expand}}})}}})}}
                         .dump());
    EXPECT_NEAR(t.Get<Canvas>("Canvas").ScaleFactor(), c.scale, 1e-4f);
    // The canvas spans the whole screen.
    const auto corners = ScreenCorners(t.Obj("Canvas"));
    ExpectNear(corners[1], {0, 0});
    ExpectNear(corners[3], {static_cast<float>(c.width), static_cast<float>(c.height)});
  }
}

}  // namespace
}  // namespace tb::testing
