#pragma once
// Plays a feedback sound each time its object is tapped, unless a button on the same object is
// not interactable (a locked balloon stays silent). `pitch` transposes it by semitones, so each
// row of a keyboard can click at its own pitch.
#include "platform/component.h"
#include "platform/events.h"
#include "platform/registry.h"

namespace tb {

class TapSound : public Component, public TapHandler {
 public:
  AudioClip clip;
  int pitch = 0;

  void OnTap(PointerEvent& e) override;

  static void Describe(TypeBuilder<TapSound>& t) { t.Field("clip", &TapSound::clip).Field("pitch", &TapSound::pitch); }
};

}  // namespace tb
