#pragma once
// Opacity of an object and everything beneath it, and whether they block touch hits.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  bool interactable = true;

  static void Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("interactable", &CanvasGroup::interactable);
  }
};

// False when a switched-on CanvasGroup on the object or a parent is not interactable: the widgets
// beneath it ignore touches.
bool GroupsAllowInteraction(const SceneObject& object);

}  // namespace tb
