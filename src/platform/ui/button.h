#pragma once
// A tappable button: a tap runs its click bindings while it is interactable.
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/registry.h"

namespace tb {

class Button : public Component, public TapHandler, public PressHandler {
 public:
  bool interactable = true;
  std::vector<Binding> onClick;
  // Seconds the button stays pressed-in after a press (drawn slightly smaller).
  double pressedUntil = -1.0;

  void SetInteractable(bool value) { interactable = value; }
  // Runs the click bindings as a tap does.
  void Click();
  void OnTap(PointerEvent& e) override;
  void OnPointerDown(PointerEvent& e) override;

  static void Describe(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick).Op("Click", &Button::Click);
  }
};

}  // namespace tb
