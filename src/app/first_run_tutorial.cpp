#include "app/first_run_tutorial.h"

#include "platform/scene_object.h"
#include "platform/engine.h"

namespace tb {

void TutorialOverlay::OnOwnerActive(Component& owner, const ObjectRef& tutorial) const {
  if (Prefs().GetInt(key_, 0) != 0) {
    HideIfSet(tutorial);
    return;
  }
  ShowIfSet(tutorial);
  // Written on showing, so leaving the scene with the overlay up still counts as seen.
  Prefs().SetInt(key_, 1);
  owner.StartRoutine(DisableTutorial(tutorial, delaySeconds_));
}

void TutorialOverlay::SkiptTutorial(const ObjectRef& tutorial) const {
  Prefs().SetInt(key_, 1);
  HideIfSet(tutorial);
}

void TutorialOverlay::SkipTutorialColor(const ObjectRef& tutorial) const {
  if (Prefs().GetInt(key_, 0) == 0) Prefs().SetInt(key_, 1);
  HideIfSet(tutorial);
}

// A skip leaves this running; hiding an already hidden overlay changes nothing.
Routine TutorialOverlay::DisableTutorial(ObjectRef tutorial, double delaySeconds) {
  co_await Wait(delaySeconds);
  HideIfSet(tutorial);
}

}  // namespace tb
