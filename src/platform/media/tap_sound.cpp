/*
 * Hands a tap to SoundEffects with the object's path as the source; without a Button, no check
 * holds it back.
 */
#include "platform/media/tap_sound.h"

#include "platform/engine.h"
#include "platform/media/sound_effects.h"
#include "platform/ui/button.h"

namespace tb {

TB_REGISTER_COMPONENT(TapSound);

void TapSound::OnTap(PointerEvent&) {
  if (const Button* button = GetComponent<Button>(); button && !button->interactable) return;
  SoundEffects::Of(GetEngine()).Play(clip, Object().Path(), pitch);
}

}  // namespace tb
