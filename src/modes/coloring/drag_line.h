#pragma once
// A drag receiver that only notes a drag beginning on it; answering drags keeps them from
// reaching any drag handler above it.
#include "platform/component.h"
#include "platform/events.h"
#include "platform/registry.h"

namespace tb {

class DragLine : public Component, public DragHandler {
 public:
  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;
  void OnEndDrag(PointerEvent& e) override;
};

}  // namespace tb
