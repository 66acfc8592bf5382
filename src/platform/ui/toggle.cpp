/*
 * Flips a switch on a tap when it and its canvas groups allow interaction; a real change updates
 * the graphic first, then fires a copy of the bindings.
 */
#include "platform/ui/toggle.h"

#include "platform/engine.h"
#include "platform/ui/canvas_group.h"

namespace tb {

TB_REGISTER_COMPONENT(Toggle);

void Toggle::Awake() {
  if (SceneObject* g = graphic.Get()) g->SetShown(isOn);
}

void Toggle::SetIsOn(bool value) {
  if (isOn == value) return;
  isOn = value;
  if (SceneObject* g = graphic.Get()) g->SetShown(isOn);
  for (const Binding& b : std::vector<Binding>(onValueChanged)) b.Fire();
}

void Toggle::OnTap(PointerEvent&) {
  if (interactable && GroupsAllowInteraction(Object())) SetIsOn(!isOn);
}

}  // namespace tb
