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

void KeyboardDrag::OnDrag(PointerEvent& e) { Follow(Object(), e.delta, ScaleFactor()); }

void KeyboardDrag::OnEndDrag(PointerEvent&) { EndFollow(Object(), canvasGroup_.Get(), originalPosition); }

void KeyboardDrag::ReturnToOriginalPosition() { Object().Rect().position = originalPosition; }

float KeyboardDrag::ScaleFactor() const {
  // An element whose scene names no canvas moves with the canvas it is drawn on.
  const Canvas* c = canvas.Get();
  if (!c) c = Object().GetComponentInParent<Canvas>();
  const float factor = c ? c->ScaleFactor() : 1.0f;
  return factor > 0.0f ? factor : 1.0f;
}

}  // namespace tb
