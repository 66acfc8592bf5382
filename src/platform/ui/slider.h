#pragma once
// A horizontal slider from minValue to maxValue (0..1 by default); every change of its value runs
// its value-changed bindings. Values outside the range are clamped.
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/registry.h"

namespace tb {

class Slider : public Component, public DragHandler, public PressHandler {
 public:
  float value = 0.0f;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool interactable = true;
  std::vector<Binding> onValueChanged;
  // The handle moved along the slider's rect and the fill stretched to it, when set.
  ObjectRef handle;
  ObjectRef fill;

  // Sets the value (clamped); runs the bindings when it changed.
  void SetValue(float v);
  // Sets the value without running the bindings.
  void SetValueWithoutNotify(float v);
  float Value() const { return value; }
  float Normalized() const;

  void Awake() override;
  void OnPointerDown(PointerEvent& e) override;
  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;
  void OnEndDrag(PointerEvent& e) override;

  static void Describe(TypeBuilder<Slider>& t) {
    t.Field("value", &Slider::value)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("interactable", &Slider::interactable)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Field("handle", &Slider::handle)
        .Field("fill", &Slider::fill);
  }

 private:
  void SetFromScreen(Vec2 screen);
  void UpdateVisuals();
};

}  // namespace tb
