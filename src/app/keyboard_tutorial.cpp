/*
 * Registers the typing scene's tutorial and gives the shared base its preference key.
 */
#include "app/keyboard_tutorial.h"

#include "app/pref_keys.h"

namespace tb {

TB_REGISTER_COMPONENT(keyboardtutorial);

keyboardtutorial::keyboardtutorial() : FirstRunTutorial(keys::kKeyboardTutorialWatched, 5.0) {}

}  // namespace tb
