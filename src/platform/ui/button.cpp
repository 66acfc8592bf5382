#include "platform/ui/button.h"

#include "platform/engine.h"
#include "platform/ui/canvas_group.h"

namespace tb {

TB_REGISTER_COMPONENT(Button);

void Button::Click() {
  // A binding may change the list (a scene load, a rebind): run the ones set when the click came.
  for (const Binding& b : std::vector<Binding>(onClick)) b.Fire();
}

void Button::OnTap(PointerEvent&) {
  if (interactable && GroupsAllowInteraction(Object())) Click();
}

void Button::OnPointerDown(PointerEvent&) {
  if (interactable && GroupsAllowInteraction(Object())) pressedUntil = GetEngine().Now() + 0.12;
}

}  // namespace tb
