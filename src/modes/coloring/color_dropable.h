#pragma once
// A part of the picture: takes the colour of a swatch dropped on it, mirrors it on a second
// image, swaps the palette for the tick bar and reports its first colouring to the checker.
#include "platform/component.h"
#include "platform/events.h"
#include "platform/handle.h"
#include "platform/registry.h"
#include "platform/ui/image.h"

namespace tb {

class ColorDropable : public Component, public DropHandler {
 public:
  bool filled = false;
  Ref<Image> dropimageComponent;
  ObjectRef referencepart;
  Ref<Image> referencepartImage;
  ObjectRef colorsBar;
  ObjectRef tickBar;
  int dropobjectId = 0;
  // The dragId of the last swatch dropped here; nothing compares it.
  int dragId = 0;

  void Awake() override;
  void OnDrop(PointerEvent& e) override;
  void DisableTickbar();

  static void Describe(TypeBuilder<ColorDropable>& t);
};

}  // namespace tb
