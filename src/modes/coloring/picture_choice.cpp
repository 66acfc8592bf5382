/*
 * Hides the listed pictures and then shows one picked at random; an empty list logs an error and
 * changes nothing.
 */
#include "modes/coloring/picture_choice.h"

#include "platform/engine.h"

namespace tb {

void ColorGridGeneration(const std::vector<ObjectRef>& grids) {
  if (grids.empty()) {
    LogError("ColorGridGeneration: the scene lists no pictures");
    return;
  }
  for (const ObjectRef& grid : grids)
    if (SceneObject* o = grid.Get()) o->Hide();
  const int k = RandomRange(0, static_cast<int>(grids.size()));
  if (SceneObject* chosen = grids[static_cast<size_t>(k)].Get()) chosen->Show();
}

}  // namespace tb
