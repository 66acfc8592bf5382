/*
 * Ties the shared first-run tutorial to the volume changer's own key.
 */
#include "app/volume_changer_tutorial.h"

#include "app/pref_keys.h"

namespace tb {

TB_REGISTER_COMPONENT(volumechangertutorial);

volumechangertutorial::volumechangertutorial() : FirstRunTutorial(keys::kVolumeChangerTutorialWatched, 10.0) {}

}  // namespace tb
