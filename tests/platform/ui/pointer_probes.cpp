/*
 * Pointer handlers write their name and object path to one shared list, then carry out what their
 * flags ask for: throw, pause the engine, queue a release or change the dragged object. The entry
 * goes in first, so a handler that throws still shows up. Tests read the list back in call order.
 */
#include "pointer_probes.h"

#include "platform/engine.h"
#include "platform/ui/rect_math.h"

namespace tb::testing {

TB_REGISTER_COMPONENT(TapProbe);
TB_REGISTER_COMPONENT(PressProbe);
TB_REGISTER_COMPONENT(DragProbe);
TB_REGISTER_COMPONENT(DropProbe);
TB_REGISTER_COMPONENT(BindingCounter);

std::vector<std::string>& ProbeCalls() {
  static std::vector<std::string> calls;
  return calls;
}

namespace {
void Record(const char* what, const Component& c) { ProbeCalls().push_back(std::string(what) + " " + c.Object().Path()); }
}  // namespace

void TapProbe::OnTap(PointerEvent&) {
  Record("OnTap", *this);
  if (throws) throw std::runtime_error("tap probe failed");
}

void PressProbe::OnPointerDown(PointerEvent& e) {
  Record("OnPointerDown", *this);
  if (queueRelease) GetEngine().Events().Queue({PointerAction::Up, e.position, e.pointer});
}

void DragProbe::OnBeginDrag(PointerEvent&) {
  Record("OnBeginDrag", *this);
  if (pausesOnBegin) GetEngine().SetPaused(true);
  if (throwsOnBegin) throw std::runtime_error("drag probe failed");
}

void DragProbe::OnDrag(PointerEvent& e) {
  Record("OnDrag", *this);
  deltas.push_back(e.delta);
  // The delta is in pixels and the rect in canvas units: at scale 2, a move of 10 pixels shifts
  // the object by 5 units.
  if (follow) Object().Rect().position = Object().Rect().position + e.delta / CanvasScaleFactor(Object());
}

void DragProbe::OnEndDrag(PointerEvent&) { Record("OnEndDrag", *this); }

void DropProbe::OnDrop(PointerEvent& e) {
  SceneObject* dragged = e.pointerDrag.Get();
  // Paths are taken before the reaction below can destroy the dragged object.
  ProbeCalls().push_back("OnDrop " + Object().Path() + " <- " + (dragged ? dragged->Path() : std::string("nothing")));
  if (pausesOnDrop) GetEngine().SetPaused(true);
  if (!dragged) return;
  switch (reaction) {
    case DropReaction::Nothing: break;
    case DropReaction::SwitchOffDragHandler:
      if (auto* probe = dragged->GetComponent<DragProbe>()) probe->SetEnabled(false);
      break;
    case DropReaction::HideDragged: dragged->Hide(); break;
    case DropReaction::DestroyDragged: Destroy(*dragged); break;
  }
}

}  // namespace tb::testing
