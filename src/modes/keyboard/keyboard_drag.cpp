#include "modes/keyboard/keyboard_drag.h"

#include "platform/engine.h"
#include "platform/ui/drag_follow.h"

namespace tb {

TB_REGISTER_COMPONENT(KeyboardDrag);

void KeyboardDrag::Awake() {
  canvasGroup_.Set(GetComponent<CanvasGroup>());
  originalPosition = Object().Rect().position;
}

// The element travels under the finger; whatever lies beneath it must still get the drop.
void KeyboardDrag::OnBeginDrag(PointerEvent&) { BeginFollow(Object(), canvasGroup_.Get(), originalPosition); }

void KeyboardDrag::OnDrag(PointerEvent& e) { Follow(Object(), e.delta, DragScale(canvas.Get(), Object())); }

void KeyboardDrag::OnEndDrag(PointerEvent&) { EndFollow(Object(), canvasGroup_.Get(), originalPosition); }

void KeyboardDrag::ReturnToOriginalPosition() { Object().Rect().position = originalPosition; }

}  // namespace tb
