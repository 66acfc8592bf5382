/*
 * Registers the memory scene's tutorial with a preference key of its own.
 */
#include "app/memory_tutorial.h"

#include "app/pref_keys.h"

namespace tb {

TB_REGISTER_COMPONENT(memorytutorial);

memorytutorial::memorytutorial() : FirstRunTutorial(keys::kMemoryTutorialWatched, 8.0) {}

}  // namespace tb
