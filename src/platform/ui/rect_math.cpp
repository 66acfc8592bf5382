/*
 * Works out where rects lie by composing one affine map per object, from the nearest canvas or
 * root down. PlaceRect recurses up to that start, PlaceScreen gives it the whole screen, and
 * PlaceChild then adds one level at a time. The resulting RectPlacement converts points both ways.
 * The query functions at the end each build one afresh, so nothing is cached between calls.
 */
#include "platform/ui/rect_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine.h"
#include "platform/media/animator.h"
#include "platform/ui/canvas.h"

namespace tb {

Affine2 Affine2::operator*(const Affine2& in) const {
  return {a * in.a + c * in.b,          b * in.a + d * in.b,          a * in.c + c * in.d,
          b * in.c + d * in.d,          a * in.tx + c * in.ty + tx,   b * in.tx + d * in.ty + ty};
}

std::optional<Affine2> Affine2::Inverse() const {
  const float det = a * d - b * c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return std::nullopt;
  const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The offset is undone after the linear part: scale 2 with tx 10 gives scale 0.5 with tx -5.
  return Affine2{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::Rotate(float degrees) {
  // Quarter turns come out exact, so an upright or turned rect keeps integral corners.
  const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  // In float, the cosine of 90 degrees comes out near -4e-8 rather than 0.
  if (std::fabs(cs) < 1e-7f) cs = 0.0f;
  if (std::fabs(sn) < 1e-7f) sn = 0.0f;
  return {cs, sn, -sn, cs, 0.0f, 0.0f};
}

Vec2 RectPlacement::LocalToScreen(Vec2 local) const { return CanvasToScreen(toCanvas.Apply(local)); }

std::optional<Vec2> RectPlacement::ScreenToLocal(Vec2 screen) const {
  auto inv = toCanvas.Inverse();
  // ScreenToCanvas divides by the scale factor, so zero must be refused here.
  if (!inv || scaleFactor <= 0.0f) return std::nullopt;
  return inv->Apply(ScreenToCanvas(screen));
}

bool RectPlacement::ContainsLocal(Vec2 p) const {
  // Edges count as inside; a negative size contains no point.
  return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
}

bool RectPlacement::ContainsScreen(Vec2 screen) const {
  auto local = ScreenToLocal(screen);
  return local && ContainsLocal(*local);
}

std::array<Vec2, 4> RectPlacement::ScreenCorners() const {
  const Vec2 max = min + size;
  return {LocalToScreen(min), LocalToScreen({min.x, max.y}), LocalToScreen(max), LocalToScreen({max.x, min.y})};
}

Vec2 RectPlacement::ScreenCenter() const { return LocalToScreen(min + size * 0.5f); }

RectPlacement RectPlacement::PlaceChild(const SceneObject& child, RectPose pose) const {
  // A nested canvas starts over from the screen and ignores its parent's placement.
  if (child.GetComponent<Canvas>()) return PlaceScreen(child);
  const RectData& r = child.Rect();
  RectPlacement out;
  out.scaleFactor = scaleFactor;
  out.screenHeight = screenHeight;
  Vec2 reference;
  if (r.stretch) {
    // Stretched rects fill the parent; the pivot sits at the same fraction of both rects.
    out.size = size + r.size;
    // r.size is added to the parent's size, so a negative one insets. With a parent 400 wide from
    // -200, pivot 0.25, r.size.x -40 and position 0, the child is 360 wide, its pivot at -100 and
    // its edges at -190 and 170, which splits the 40 into 10 and 30.
    reference = {min.x + r.pivot.x * size.x, min.y + r.pivot.y * size.y};
  } else {
    out.size = r.size;
    // For the same parent, anchor 1 puts the reference on the right edge at 200.
    reference = {min.x + r.anchor.x * size.x, min.y + r.anchor.y * size.y};
  }
  // Puts the local origin on the pivot: 360 wide with pivot 0.25 starts at -90.
  out.min = {-r.pivot.x * out.size.x, -r.pivot.y * out.size.y};
  Vec2 position = r.position;
  float rotation = r.rotation.z;
  Vec2 scale = r.scale;
  if (pose == RectPose::WithAnimator) {
    // A switched-off animator keeps its last pose, so it is drawn with it too.
    if (const auto* anim = child.GetComponent<Animator>()) {
      position = position + anim->offset;
      rotation += anim->rotation;
      scale = {scale.x * anim->scale.x, scale.y * anim->scale.y};
    }
  }
  // Read right to left: scale and rotation act about the pivot, and only then is the rect moved,
  // so its position is neither scaled nor turned by its own transform.
  const Affine2 local = Affine2::Translate(reference + position) *
                        (rotation == 0.0f ? Affine2{} : Affine2::Rotate(rotation)) * Affine2::Scale(scale);
  out.toCanvas = toCanvas * local;
  return out;
}

const Canvas* NearestCanvas(const SceneObject& object) { return object.GetComponentInParent<Canvas>(); }

float CanvasScaleFactor(const SceneObject& object) {
  const Canvas* canvas = NearestCanvas(object);
  return canvas ? canvas->ScaleFactor() : 1.0f;
}

RectPlacement PlaceScreen(const SceneObject& top) {
  const ScreenService& screen = top.GetEngine().Screen();
  RectPlacement out;
  out.screenHeight = static_cast<float>(screen.Height());
  if (const Canvas* canvas = top.GetComponent<Canvas>()) {
    out.scaleFactor = canvas->ScaleFactor();
    out.size = canvas->Size();
  } else {
    out.size = {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
  }
  // toCanvas and min keep their defaults, so the local frame is the canvas frame itself, from the
  // bottom-left corner.
  return out;
}

// From the nearest canvas (or the root) down, as deep as the object (scene files nest at most 64):
// nothing is allocated, so the painter's calls for every object of every frame stay off the heap.
RectPlacement PlaceRect(const SceneObject& object, RectPose pose) {
  if (object.GetComponent<Canvas>() || !object.Parent()) return PlaceScreen(object);
  return PlaceRect(*object.Parent(), pose).PlaceChild(object, pose);
}

std::array<Vec2, 4> ScreenCorners(const SceneObject& object, RectPose pose) { return PlaceRect(object, pose).ScreenCorners(); }

Vec2 ScreenCenter(const SceneObject& object) { return PlaceRect(object).ScreenCenter(); }

// A 100 by 100 rect turned 45 degrees gives a box about 141 on each side at scale 1.
ScreenBox ScreenBounds(const SceneObject& object) {
  const auto corners = ScreenCorners(object);
  Vec2 lo = corners[0], hi = corners[0];
  for (const Vec2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool ContainsScreenPoint(const SceneObject& object, Vec2 screen) { return PlaceRect(object).ContainsScreen(screen); }

std::optional<Vec2> ScreenToLocal(const SceneObject& object, Vec2 screen) {
  return PlaceRect(object).ScreenToLocal(screen);
}

Vec2 RectSize(const SceneObject& object) { return PlaceRect(object).size; }

}  // namespace tb
