#include "platform/ui/slider.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_math.h"

namespace tb {

TB_REGISTER_COMPONENT(Slider);

namespace {
float ClampTo(float v, float lo, float hi) { return hi < lo ? lo : std::clamp(v, lo, hi); }
}  // namespace

float Slider::Normalized() const {
  if (maxValue <= minValue) return 0.0f;
  return (value - minValue) / (maxValue - minValue);
}

void Slider::SetValueWithoutNotify(float v) {
  value = ClampTo(v, minValue, maxValue);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float clamped = ClampTo(v, minValue, maxValue);
  if (clamped == value) return;
  value = clamped;
  UpdateVisuals();
  for (const Binding& b : std::vector<Binding>(onValueChanged)) b.Fire();
}

void Slider::Awake() {
  // A scene may give a value outside the range; it is shown (and kept) clamped.
  value = ClampTo(value, minValue, maxValue);
  UpdateVisuals();
}

void Slider::OnPointerDown(PointerEvent& e) { SetFromScreen(e.position); }
void Slider::OnBeginDrag(PointerEvent& e) { SetFromScreen(e.position); }
void Slider::OnDrag(PointerEvent& e) { SetFromScreen(e.position); }
void Slider::OnEndDrag(PointerEvent&) {}

void Slider::SetFromScreen(Vec2 screen) {
  if (!interactable || !GroupsAllowInteraction(Object())) return;
  const RectPlacement placed = PlaceRect(Object());
  const auto local = placed.ScreenToLocal(screen);
  if (!local || placed.size.x <= 0.0f) return;
  const float t = std::clamp((local->x - placed.min.x) / placed.size.x, 0.0f, 1.0f);
  SetValue(minValue + t * (maxValue - minValue));
}

void Slider::UpdateVisuals() {
  const float n = std::clamp(Normalized(), 0.0f, 1.0f);
  if (SceneObject* h = handle.Get()) {
    RectData& r = h->Rect();
    r.stretch = false;
    r.anchor.x = n;
    r.position.x = 0.0f;
  }
  if (SceneObject* f = fill.Get()) {
    // The fill runs from the left edge of its parent to the value; a stretched fill keeps the
    // height it had, as a fixed height from then on.
    RectData& r = f->Rect();
    const Vec2 parentSize = f->Parent() ? RectSize(*f->Parent()) : Vec2{};
    const float height = r.stretch ? parentSize.y + r.size.y : r.size.y;
    if (r.stretch) r.position.y += (r.pivot.y - 0.5f) * parentSize.y;
    r.stretch = false;
    r.anchor = {0.0f, 0.5f};
    r.pivot.x = 0.0f;
    r.position.x = 0.0f;
    r.size = {n * parentSize.x, height};
  }
}

}  // namespace tb
