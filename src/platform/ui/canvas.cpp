#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(Canvas);

float Canvas::ScaleFactor() const {
  if (fixedScale > 0.0f) return fixedScale;
  const ScreenService& s = GetEngine().Screen();
  // A reference resolution of zero would divide by zero; such a canvas draws at its own size.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || s.Width() <= 0 || s.Height() <= 0) return 1.0f;
  const float w = static_cast<float>(s.Width()) / referenceResolution.x;
  const float h = static_cast<float>(s.Height()) / referenceResolution.y;
  if (expand) return std::min(w, h);
  const float m = std::clamp(match, 0.0f, 1.0f);
  return std::exp(std::log(w) * (1.0f - m) + std::log(h) * m);
}

Vec2 Canvas::Size() const {
  const ScreenService& s = GetEngine().Screen();
  const float f = ScaleFactor();
  return {static_cast<float>(s.Width()) / f, static_cast<float>(s.Height()) / f};
}

}  // namespace tb
