#include "modes/coloring/color_dragable.h"

#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"
#include "platform/ui/drag_follow.h"

namespace tb {

TB_REGISTER_COMPONENT(ColorDragable);

namespace {
constexpr int kDragsPerInterstitial = 4;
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

// A drop hides the palette before the swatch's drag ends; showing the palette again restores it.
void ColorDragable::OnEnable() { SetDragLook(group.Get(), false); }

void ColorDragable::OnBeginDrag(PointerEvent&) {
  PreferenceStore& prefs = Prefs();
  prefs.SetInt(keys::kColorWatchAdIndex, prefs.GetInt(keys::kColorWatchAdIndex) + 1);
  if (prefs.GetInt(keys::kColorWatchAdIndex) == kDragsPerInterstitial) {
    RequestInterstitial();
    prefs.SetInt(keys::kColorWatchAdIndex, 0);
  }
  // While dragged, touches pass through so the part under the finger receives the drop.
  BeginFollow(Object(), group.Get(), originalPosition);
}

void ColorDragable::OnDrag(PointerEvent& e) {
  Follow(Object(), e.delta, DragScale(canvas.Get(), Object()));
}

void ColorDragable::OnEndDrag(PointerEvent&) { EndFollow(Object(), group.Get(), originalPosition); }

void ColorDragable::ReturnToOriginalPosition() { Object().Rect().position = originalPosition; }

}  // namespace tb
