#include "modes/coloring/color_dragable.h"

#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(ColorDragable);

namespace {
constexpr int kDragsPerInterstitial = 4;
constexpr float kDraggedAlpha = 0.5f;
}  // namespace

void ColorDragable::Describe(TypeBuilder<ColorDragable>& t) {
  t.Field("canvas", &ColorDragable::canvas)
      .Field("dragId", &ColorDragable::dragId)
      .Field("originalPosition", &ColorDragable::originalPosition)
      .Op("ReturnToOriginalPosition", &ColorDragable::ReturnToOriginalPosition);
}

void ColorDragable::Awake() {
  group.Set(GetComponent<CanvasGroup>());
  originalPosition = Object().Rect().position;
}

void ColorDragable::SetDragLook(bool dragging) {
  CanvasGroup* g = group.Get();
  if (!g) return;
  g->alpha = dragging ? kDraggedAlpha : 1.0f;
  // While dragged, touches pass through so the part under the finger receives the drop.
  g->blocksRaycasts = !dragging;
}

// A drop hides the palette before the swatch's drag ends; showing the palette again restores it.
void ColorDragable::OnEnable() { SetDragLook(false); }

void ColorDragable::OnBeginDrag(PointerEvent&) {
  PreferenceStore& prefs = Prefs();
  prefs.SetInt(keys::kColorWatchAdIndex, prefs.GetInt(keys::kColorWatchAdIndex) + 1);
  if (prefs.GetInt(keys::kColorWatchAdIndex) == kDragsPerInterstitial) {
    RequestInterstitial();
    prefs.SetInt(keys::kColorWatchAdIndex, 0);
  }
  Object().Rect().rotation = Vec3{0.0f, 0.0f, 0.0f};
  originalPosition = Object().Rect().position;
  SetDragLook(true);
}

void ColorDragable::OnDrag(PointerEvent& e) {
  const Canvas* c = canvas.Get();
  const float scale = (c && c->ScaleFactor() > 0.0f) ? c->ScaleFactor() : 1.0f;
  Vec2& position = Object().Rect().position;
  position = position + e.delta / scale;
}

void ColorDragable::OnEndDrag(PointerEvent&) {
  SetDragLook(false);
  Object().Rect().position = originalPosition;
}

void ColorDragable::ReturnToOriginalPosition() { Object().Rect().position = originalPosition; }

}  // namespace tb
