#pragma once
// The drag mechanic shared by objects that follow the finger and spring back home: upright, half
// transparent and drawn on top while dragged, letting touches through to whatever receives the
// drop, moved by the pointer's movement in canvas units, and put back at its home position when
// released.
#include "platform/scene_object.h"
#include "platform/types.h"

namespace tb {

class Canvas;
class CanvasGroup;

// Pixels per canvas unit for a drag: the canvas the scene names, else the one the object is
// drawn on; 1 when neither gives a positive factor, so a drag always follows the finger.
float DragScale(const Canvas* named, const SceneObject& object);

// Half transparent and passing touches through while dragged; opaque and blocking otherwise.
void SetDragLook(CanvasGroup* group, bool dragging);
// Drag begin: upright, `home` taken from where the object stands now, the dragged look, drawn
// above the rest of the scene while the drag lasts.
void BeginFollow(SceneObject& object, CanvasGroup* group, Vec2& home);
// Drag move: `delta` in screen pixels, `scale` the canvas scale factor (pixels per unit).
void Follow(SceneObject& object, Vec2 delta, float scale);
// Drag end: the resting look, back at `home`.
void EndFollow(SceneObject& object, CanvasGroup* group, Vec2 home);

}  // namespace tb
