/*
 * Registers the UI components and gives them their shared behaviour. Input handlers test
 * `interactable` and then hand over to a click or a setter; the setters of the toggle and the
 * slider drop an unchanged value, store a new one, refresh the visuals and fire the bindings last,
 * so bindings read the finished state. Text setters store first and trace the stored value.
 */
#include <algorithm>

#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace tb {

TB_REGISTER_COMPONENT(Canvas);
TB_REGISTER_COMPONENT(CanvasGroup);
TB_REGISTER_COMPONENT(Image);
TB_REGISTER_COMPONENT(Text);
TB_REGISTER_COMPONENT(Button);
TB_REGISTER_COMPONENT(Toggle);
TB_REGISTER_COMPONENT(Slider);
TB_REGISTER_COMPONENT(InputField);

float Canvas::ScaleFactor() const {
  // A positive fixedScale wins and the screen is not consulted.
  if (fixedScale > 0.0f) return fixedScale;
  const ScreenService& s = const_cast<Canvas*>(this)->GetEngine().Screen();
  const float w = static_cast<float>(s.Width()) / referenceResolution.x;
  const float h = static_cast<float>(s.Height()) / referenceResolution.y;
  const float m = std::clamp(match, 0.0f, 1.0f);
  // Blends in logarithms, so opposite ratios cancel: 2 and 0.5 at match 0.5 give 1, where a plain
  // average would give 1.25.
  return std::exp(std::log(w) * (1.0f - m) + std::log(h) * m);
}

Vec2 Canvas::Size() const {
  const ScreenService& s = const_cast<Canvas*>(this)->GetEngine().Screen();
  const float f = ScaleFactor();
  return {static_cast<float>(s.Width()) / f, static_cast<float>(s.Height()) / f};
}

void Image::SetSprite(Sprite s) { sprite = std::move(s); }
void Image::SetColor(Color c) { color = c; }

void Text::SetText(std::string value) {
  text = std::move(value);
  Tracer& trace = GetEngine().Trace();
  if (trace.Active()) trace.Write({{"text", Object().Path()}, {"value", text}});
}

void Button::Click() {
  // Fires from a copy, so a binding that edits onClick cannot invalidate the loop.
  for (const Binding& b : std::vector<Binding>(onClick)) b.Fire();
}

void Button::OnTap(PointerEvent&) {
  if (interactable) Click();
}

void Button::OnPointerDown(PointerEvent&) {
  if (interactable) pressedUntil = GetEngine().Now() + 0.12;
}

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
  if (interactable) SetIsOn(!isOn);
}

float Slider::Normalized() const {
  // An empty or reversed range reads as 0 and never reaches the division.
  if (maxValue <= minValue) return 0.0f;
  return (value - minValue) / (maxValue - minValue);
}

void Slider::SetValueWithoutNotify(float v) {
  value = std::clamp(v, minValue, maxValue);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float clamped = std::clamp(v, minValue, maxValue);
  // Compares after clamping: in a 0 to 1 range, asking for 5 while at 1 fires nothing.
  if (clamped == value) return;
  value = clamped;
  UpdateVisuals();
  for (const Binding& b : std::vector<Binding>(onValueChanged)) b.Fire();
}

void Slider::Awake() { UpdateVisuals(); }
void Slider::OnPointerDown(PointerEvent& e) {
  if (interactable) SetFromScreen(e.position);
}
void Slider::OnBeginDrag(PointerEvent& e) {
  if (interactable) SetFromScreen(e.position);
}
void Slider::OnDrag(PointerEvent& e) {
  if (interactable) SetFromScreen(e.position);
}
void Slider::OnEndDrag(PointerEvent&) {}
void Slider::SetFromScreen(Vec2) {}
void Slider::UpdateVisuals() {}

void InputField::SetText(std::string value) {
  // A limit of 0 or less means unlimited; a limit of 3 cuts "abcd" to "abc".
  if (characterLimit > 0 && value.size() > static_cast<size_t>(characterLimit)) value.resize(static_cast<size_t>(characterLimit));
  text = std::move(value);
  Tracer& trace = GetEngine().Trace();
  if (trace.Active()) trace.Write({{"text", Object().Path()}, {"value", text}});
}

bool InputField::Focused() const { return false; }
void InputField::OnTap(PointerEvent&) {}

}  // namespace tb
