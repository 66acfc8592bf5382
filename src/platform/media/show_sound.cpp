/*
 * Hands the clip to the shared effects service on each enable, with the object's path as source.
 */
#include "platform/media/show_sound.h"

#include "platform/engine.h"
#include "platform/media/sound_effects.h"

namespace tb {

TB_REGISTER_COMPONENT(ShowSound);

void ShowSound::OnEnable() { SoundEffects::Of(GetEngine()).Play(clip, Object().Path()); }

}  // namespace tb
