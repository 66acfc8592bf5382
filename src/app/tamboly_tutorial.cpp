/*
 * Ties the shared first-run tutorial to the portrait stage's key.
 */
#include "app/tamboly_tutorial.h"

#include "app/pref_keys.h"

namespace tb {

TB_REGISTER_COMPONENT(tambolytutorial);

tambolytutorial::tambolytutorial() : FirstRunTutorial(keys::kTambolyPortraitTutorialWatched, 5.0) {}

}  // namespace tb
