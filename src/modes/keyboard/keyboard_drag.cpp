#include "modes/keyboard/keyboard_drag.h"

#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(KeyboardDrag);

void KeyboardDrag::Awake() {
  canvasGroup_.Set(GetComponent<CanvasGroup>());
  originalPosition = Object().Rect().position;
}

void KeyboardDrag::OnBeginDrag(PointerEvent&) {
  Object().Rect().rotation = {};
  originalPosition = Object().Rect().position;
  if (CanvasGroup* group = canvasGroup_.Get()) {
    group->alpha = 0.5f;
    // The element travels under the finger; whatever lies beneath it must still get the drop.
    group->blocksRaycasts = false;
  }
}

void KeyboardDrag::OnDrag(PointerEvent& e) {
  RectData& rect = Object().Rect();
  rect.position = rect.position + e.delta / ScaleFactor();
}

void KeyboardDrag::OnEndDrag(PointerEvent&) {
  if (CanvasGroup* group = canvasGroup_.Get()) {
    group->alpha = 1.0f;
    group->blocksRaycasts = true;
  }
  ReturnToOriginalPosition();
}

void KeyboardDrag::ReturnToOriginalPosition() { Object().Rect().position = originalPosition; }

float KeyboardDrag::ScaleFactor() const {
  // An element whose scene names no canvas moves with the canvas it is drawn on.
  const Canvas* c = canvas.Get();
  if (!c) c = Object().GetComponentInParent<Canvas>();
  const float factor = c ? c->ScaleFactor() : 1.0f;
  return factor > 0.0f ? factor : 1.0f;
}

}  // namespace tb
