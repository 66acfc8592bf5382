#pragma once
// Where an object's rect lies on screen. Rects are laid out from the nearest Canvas ancestor
// (the object itself included), whose rect spans the whole screen; an object under no canvas is
// laid out on the screen at scale 1. Canvas units point y up from the bottom-left corner of the
// screen; screen pixels point y down from its top-left corner.
#include <array>
#include <optional>

#include "platform/types.h"

namespace tb {

class SceneObject;
class Canvas;

// A 2D affine map: p -> (a p.x + c p.y + tx, b p.x + d p.y + ty).
struct Affine2 {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Applies the linear part only (directions, lengths).
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // `*this` after `inner`.
  Affine2 operator*(const Affine2& inner) const;
  // Empty when the map squashes the plane (a scale of 0).
  std::optional<Affine2> Inverse() const;

  static Affine2 Translate(Vec2 t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
  // Counter-clockwise in a y-up frame.
  static Affine2 Rotate(float degrees);
  static Affine2 Scale(Vec2 s) { return {s.x, 0.0f, 0.0f, s.y, 0.0f, 0.0f}; }
};

// Whether the transform includes the pose an Animator plays on top of the rect (drawing does,
// touch hits do not).
enum class RectPose { RectOnly, WithAnimator };

// An object's rect placed on its canvas. The local frame has its origin at the pivot (at the
// bottom-left corner for a canvas itself), in canvas units, y up.
struct RectPlacement {
  Affine2 toCanvas;
  Vec2 min{};   // bottom-left corner of the rect, local units
  Vec2 size{};  // local units; a negative size is an empty rect
  float scaleFactor = 1.0f;  // canvas units to screen pixels
  float screenHeight = 0.0f;  // pixels

  Vec2 LocalToScreen(Vec2 local) const;
  // Empty when the rect is squashed flat.
  std::optional<Vec2> ScreenToLocal(Vec2 screen) const;
  Vec2 CanvasToScreen(Vec2 canvas) const { return {canvas.x * scaleFactor, screenHeight - canvas.y * scaleFactor}; }
  Vec2 ScreenToCanvas(Vec2 screen) const { return {screen.x / scaleFactor, (screenHeight - screen.y) / scaleFactor}; }
  bool ContainsLocal(Vec2 local) const;
  bool ContainsScreen(Vec2 screen) const;
  // Screen corners in the rect's own order: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> ScreenCorners() const;
  Vec2 ScreenCenter() const;
  // The placement of `child` inside this one (`child` must be a child of the placed object).
  RectPlacement PlaceChild(const SceneObject& child, RectPose pose = RectPose::RectOnly) const;
};

// The nearest Canvas on the object or one of its parents, or nullptr.
const Canvas* NearestCanvas(const SceneObject& object);
// Canvas units to screen pixels for the object (1 under no canvas).
float CanvasScaleFactor(const SceneObject& object);

// The placement of a canvas object or of a root: the whole screen.
RectPlacement PlaceScreen(const SceneObject& canvasOrRoot);
RectPlacement PlaceRect(const SceneObject& object, RectPose pose = RectPose::RectOnly);

std::array<Vec2, 4> ScreenCorners(const SceneObject& object, RectPose pose = RectPose::RectOnly);
// An upright box in screen pixels: its top-left corner, width and height.
struct ScreenBox {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};
// The upright box around the object's laid-out rect (anchors, pivot, rotation, scale and the
// canvas scale factor applied), in screen pixels.
ScreenBox ScreenBounds(const SceneObject& object);

// The centre of the object's rect in screen pixels (where the runner taps an object by path).
Vec2 ScreenCenter(const SceneObject& object);
// Whether a screen point lies in the object's rect, rotation and scale included.
bool ContainsScreenPoint(const SceneObject& object, Vec2 screen);
// A screen point in the object's local frame (origin at its pivot), or empty for a flat rect.
std::optional<Vec2> ScreenToLocal(const SceneObject& object, Vec2 screen);
// The size of the object's rect in its own local units (before its scale).
Vec2 RectSize(const SceneObject& object);

}  // namespace tb
