/*
 * Moves a rect along with a drag and puts it back afterwards. The caller holds the state between
 * calls: BeginFollow fills in the home position, Follow shifts the rect, and EndFollow needs that
 * same position again.
 */
#include "platform/ui/drag_follow.h"

#include "platform/engine.h"
#include "platform/events.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

namespace tb {

namespace {
constexpr float kDraggedAlpha = 0.5f;
}  // namespace

float DragScale(const Canvas* named, const SceneObject& object) {
  const Canvas* c = named ? named : object.GetComponentInParent<Canvas>();
  const float factor = c ? c->ScaleFactor() : 1.0f;
  // Follow divides by this, so it must never be zero.
  return factor > 0.0f ? factor : 1.0f;
}

void SetDragLook(CanvasGroup* group, bool dragging) {
  if (!group) return;
  group->alpha = dragging ? kDraggedAlpha : 1.0f;
  group->blocksRaycasts = !dragging;
}

void BeginFollow(SceneObject& object, CanvasGroup* group, Vec2& home) {
  object.Rect().rotation = Vec3{};
  home = object.Rect().position;
  SetDragLook(group, true);
  object.GetEngine().Events().Lift(object);
}

void Follow(SceneObject& object, Vec2 delta, float scale) {
  // 30 pixels at scale 1.5 move the rect 20 units.
  object.Rect().position = object.Rect().position + delta / scale;
}

void EndFollow(SceneObject& object, CanvasGroup* group, Vec2 home) {
  SetDragLook(group, false);
  object.Rect().position = home;
}

}  // namespace tb
