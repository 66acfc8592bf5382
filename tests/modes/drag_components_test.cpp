// The three draggable components follow the finger the same way when their scene names no
// canvas: by the canvas they are drawn on, or one pixel a unit when there is none.
#include <gtest/gtest.h>

#include <string>

#include "modes/coloring/color_dragable.h"
#include "modes/keyboard/keyboard_drag.h"
#include "modes/music_maker/music_dragable.h"
#include "test_support.h"

namespace tb::testing {
namespace {

// Only declared for the general case, so a type added to DragTypes without its own specialisation
// fails at link time. The string does two jobs: it labels the typed test, and it is written into
// the scene as the component type, so it has to be the name the scene loader knows.
template <class T>
const char* NameOf();
template <>
const char* NameOf<MusicDragable>() { return "MusicDragable"; }
template <>
const char* NameOf<ColorDragable>() { return "ColorDragable"; }
template <>
const char* NameOf<KeyboardDrag>() { return "KeyboardDrag"; }
struct DragNames {
  template <class T>
  static std::string GetName(int) { return NameOf<T>(); }
};

template <class T>
class DragWithoutCanvas : public ::testing::Test {};
using DragTypes = ::testing::Types<MusicDragable, ColorDragable, KeyboardDrag>;
TYPED_TEST_SUITE(DragWithoutCanvas, DragTypes, DragNames);

// Leaves the component's canvas unset in both layouts. Only the parent differs, and with it the
// path: "Canvas/Piece" under a canvas, "Piece" at the root.
std::string Scene(const std::string& type, bool onCanvas) {
  const std::string piece = R"({"name": "Piece", "rect": {"pos": [10, 20]},
    "components": [{"type": "Image"}, {"type": "CanvasGroup"}, {"type": ")" + type + R"("}]})";
  if (!onCanvas) return R"({"objects": [)" + piece + "]}";
  return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 2}], "children": [)" +
         piece + "]}]}";
}

TYPED_TEST(DragWithoutCanvas, FollowsTheCanvasItIsDrawnOnOrOnePixelAUnit) {
  for (const bool onCanvas : {true, false}) {
    TestEngine t;
    const std::string type = NameOf<TypeParam>();
    t.Load("Drag", Scene(type, onCanvas));
    t.engine.RunFrames(1);
    const std::string path = onCanvas ? "Canvas/Piece" : "Piece";
    auto& drag = t.Get<TypeParam>(path);
    PointerEvent begin;
    drag.OnBeginDrag(begin);
    PointerEvent move;
    move.delta = {8, -4};
    drag.OnDrag(move);
    const Vec2 moved = t.Obj(path).Rect().position - Vec2{10, 20};
    // The delta (8, -4) has to move the piece by (4, -2) on the canvas of scale 2 and by the full
    // (8, -4) without one. The start position is already subtracted, so both cases compare plain
    // offsets.
    const float scale = onCanvas ? 2.0f : 1.0f;
    EXPECT_NEAR(moved.x, 8 / scale, 1e-4f) << type << (onCanvas ? " on a canvas" : " without one");
    EXPECT_NEAR(moved.y, -4 / scale, 1e-4f) << type;
    EXPECT_FALSE(Logged(t.engine, "no canvas")) << type;
  }
}

}  // namespace
}  // namespace tb::testing
