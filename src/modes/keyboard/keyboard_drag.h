#pragma once
// A draggable element of the keyboard typing scene: it follows the finger while dragged, lets
// touches pass through to what lies beneath, and springs back home when released.
#include "platform/component.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

namespace tb {

class KeyboardDrag : public Component, public DragHandler {
 public:
  Ref<Canvas> canvas;
  // The home anchored position: taken when created and again at every drag begin.
  Vec2 originalPosition{};

  void Awake() override;
  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;
  void OnEndDrag(PointerEvent& e) override;
  void ReturnToOriginalPosition();

  static void Describe(TypeBuilder<KeyboardDrag>& t) {
    t.Field("canvas", &KeyboardDrag::canvas)
        .Field("originalPosition", &KeyboardDrag::originalPosition)
        .Op("ReturnToOriginalPosition", &KeyboardDrag::ReturnToOriginalPosition);
  }

 private:
  Ref<CanvasGroup> canvasGroup_;
};

}  // namespace tb
