#pragma once
// A picture drawn in its object's rect, tinted by `color`. The component's enabled switch is
// whether it is drawn; a drawn image with `raycastTarget` takes touches.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class Image : public Component {
 public:
  Sprite sprite;
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  // Keeps the sprite's shape inside the rect instead of stretching it.
  bool preserveAspect = false;

  void SetSprite(Sprite s);
  void SetColor(Color c);
  bool Drawn() const { return Enabled(); }
  void SetDrawn(bool drawn) { SetEnabled(drawn); }

  static void Describe(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("preserveAspect", &Image::preserveAspect);
  }
};

}  // namespace tb
