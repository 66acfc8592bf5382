/*
 * Handles a swatch landing on a part of the picture. OnDrop takes the colour from the swatch's own
 * image, fades the part and its mirror to it, and trades the palette for the tick bar;
 * DisableTickbar trades them back. The image handles come from Awake, and a missing one just skips
 * its fade. The filled flag outlives the drop, so recolouring repeats the fades but not the report
 * to ResultCheck.
 */
#include "modes/coloring/color_dropable.h"

#include "platform/media/tween.h"
#include "modes/coloring/color_dragable.h"
#include "modes/coloring/result_check.h"
#include "platform/engine.h"
#include "platform/media/sound_effects.h"

namespace tb {

TB_REGISTER_COMPONENT(ColorDropable);

namespace {
constexpr double kFadeSeconds = 0.5;
}  // namespace

void ColorDropable::Describe(TypeBuilder<ColorDropable>& t) {
  t.Field("filled", &ColorDropable::filled)
      .Field("dropimageComponent", &ColorDropable::dropimageComponent)
      .Field("referencepart", &ColorDropable::referencepart)
      .Field("referencepartImage", &ColorDropable::referencepartImage)
      .Field("colorsBar", &ColorDropable::colorsBar)
      .Field("tickBar", &ColorDropable::tickBar)
      .Field("dropobjectId", &ColorDropable::dropobjectId)
      .Field("dragId", &ColorDropable::dragId)
      .Op("DisableTickbar", &ColorDropable::DisableTickbar);
}

void ColorDropable::Awake() {
  dropimageComponent.Set(GetComponent<Image>());
  SceneObject* reference = referencepart.Get();
  referencepartImage.Set(reference ? reference->GetComponent<Image>() : nullptr);
}

void ColorDropable::OnDrop(PointerEvent& e) {
  SceneObject* dragged = e.pointerDrag.Get();
  ColorDragable* swatch = dragged ? dragged->GetComponent<ColorDragable>() : nullptr;
  if (!swatch) return;
  const Image* swatchImage = dragged->GetComponent<Image>();
  if (!swatchImage) {
    LogWarning("ColorDropable: the swatch \"" + dragged->Path() + "\" has no image to take a colour from");
    return;
  }
  const Color color = swatchImage->color;
  dragId = swatch->dragId;
  SoundEffects::Of(GetEngine()).Play("sfx_splash", Object().Path());

  if (SceneObject* o = colorsBar.Get()) o->Hide();
  if (SceneObject* o = tickBar.Get()) o->Show();

  // The swatch may be gone by the time the fade ends (its scene left), hence the weak handle.
  const Ref<ColorDragable> swatchRef(swatch);
  if (Image* image = dropimageComponent.Get()) {
    ColorTween(*image, color, kFadeSeconds, Ease::QuadraticInOut, [swatchRef] {
      if (ColorDragable* s = swatchRef.Get()) s->ReturnToOriginalPosition();
    });
  }
  if (Image* mirror = referencepartImage.Get()) ColorTween(*mirror, color, kFadeSeconds, Ease::QuadraticInOut);

  // ResultCheck only counts calls, so each part may report once. With three parts, a second report
  // from one of them would bring the count to 3 while another part was still blank.
  if (!filled) {
    filled = true;
    if (ResultCheck* checker = ResultCheck::Instance.Get()) checker->CheckIfComplete();
  }
  // Sends the swatch home without waiting for the fade. If the part has no image, the fade's
  // callback never exists and this is the only return made here.
  swatch->ReturnToOriginalPosition();
}

void ColorDropable::DisableTickbar() {
  if (SceneObject* o = colorsBar.Get()) o->Show();
  if (SceneObject* o = tickBar.Get()) o->Hide();
}

}  // namespace tb
