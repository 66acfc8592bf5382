/*
 * Ties the shared first-run tutorial to the landscape stage's own preference key.
 */
#include "app/tamboly_landscape_tutorial.h"

#include "app/pref_keys.h"

namespace tb {

TB_REGISTER_COMPONENT(TambolyLandscapeTutorial);

TambolyLandscapeTutorial::TambolyLandscapeTutorial() : FirstRunTutorial(keys::kTambolyLandscapeTutorialWatched, 8.0) {}

}  // namespace tb
