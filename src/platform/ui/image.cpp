/*
 * Swaps an image's sprite or tint; setting the same sprite again does nothing, and a cleared one
 * is traced as null.
 */
#include "platform/ui/image.h"

#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(Image);

void Image::SetSprite(Sprite s) {
  if (s == sprite) return;
  sprite = std::move(s);
  Tracer& trace = GetEngine().Trace();
  if (trace.Active()) trace.Write({{"sprite", Object().Path()}, {"value", sprite ? Json(sprite->name) : Json(nullptr)}});
}

void Image::SetColor(Color c) { color = c; }

}  // namespace tb
