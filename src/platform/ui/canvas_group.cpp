/*
 * Decides whether widgets may react to touches: the walk goes up to the root, and one refusing
 * group suffices.
 */
#include "platform/ui/canvas_group.h"

namespace tb {

TB_REGISTER_COMPONENT(CanvasGroup);

bool GroupsAllowInteraction(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->Parent())
    for (const CanvasGroup* g : o->GetComponents<CanvasGroup>())
      if (g->Enabled() && !g->interactable) return false;
  return true;
}

}  // namespace tb
