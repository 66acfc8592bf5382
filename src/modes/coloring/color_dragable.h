#pragma once
// A colour swatch in the palette: follows the finger while dragged, springs back when released,
// and counts drag begins for the scene's interstitial.
#include "platform/component.h"
#include "platform/events.h"
#include "platform/handle.h"
#include "platform/registry.h"
#include "platform/types.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

namespace tb {

class ColorDragable : public Component, public DragHandler {
 public:
  Ref<Canvas> canvas;
  int dragId = 0;
  Vec2 originalPosition{};

  void Awake() override;
  void OnEnable() override;
  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;
  void OnEndDrag(PointerEvent& e) override;
  void ReturnToOriginalPosition();

  static void Describe(TypeBuilder<ColorDragable>& t);

 private:
  Ref<CanvasGroup> group;
};

}  // namespace tb
