#pragma once
// The root of a UI tree: maps canvas units to screen pixels. The scale factor follows the screen
// size against the reference resolution, blended between width and height by `match` (0 width,
// 1 height), as a phone game scales its UI to any screen. An expanding canvas instead takes the
// smaller of the two ratios, so the whole reference rect always lies on the screen and a screen
// of another shape only adds room at the sides or at the top and bottom.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float match = 0.5f;
  bool expand = false;
  // Set to a value above 0 to fix the scale factor (tests).
  float fixedScale = 0.0f;

  float ScaleFactor() const;
  // The canvas size in canvas units (the screen divided by the scale factor).
  Vec2 Size() const;

  static void Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("match", &Canvas::match)
        .Field("expand", &Canvas::expand)
        .Field("fixedScale", &Canvas::fixedScale);
  }
};

}  // namespace tb
