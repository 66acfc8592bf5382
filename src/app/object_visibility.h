#pragma once
// Show and hide through an object field that the scene may leave empty.
#include "platform/handle.h"
#include "platform/scene_object.h"

namespace tb {

inline void ShowIfSet(const ObjectRef& o) {
  if (SceneObject* p = o.Get()) p->Show();
}

inline void HideIfSet(const ObjectRef& o) {
  if (SceneObject* p = o.Get()) p->Hide();
}

}  // namespace tb
