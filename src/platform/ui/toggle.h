#pragma once
// An on/off switch: a tap flips it; every change runs its change bindings.
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/registry.h"

namespace tb {

class Toggle : public Component, public TapHandler {
 public:
  bool isOn = false;
  bool interactable = true;
  std::vector<Binding> onValueChanged;
  // Shown while the toggle is on (its check mark), when set.
  ObjectRef graphic;

  void SetIsOn(bool value);
  bool IsOn() const { return isOn; }
  void OnTap(PointerEvent& e) override;
  void Awake() override;

  static void Describe(TypeBuilder<Toggle>& t) {
    t.Field("isOn", &Toggle::isOn)
        .Field("interactable", &Toggle::interactable)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Field("graphic", &Toggle::graphic);
  }
};

}  // namespace tb
