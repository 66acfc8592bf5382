#include "modes/memory/grid_generation.h"

#include "platform/engine.h"

namespace tb {

void MemoryGridGeneration(const std::vector<ObjectRef>& grids, const ObjectRef& winpanel,
                          const ObjectRef& losepanel) {
  if (SceneObject* o = winpanel.Get()) o->Hide();
  if (SceneObject* o = losepanel.Get()) o->Hide();
  if (grids.empty()) {
    LogError("MemoryGridGeneration: the scene lists no grids");
    return;
  }
  // Hiding first ends the running game's routines before the chosen grid starts a fresh one.
  for (const ObjectRef& grid : grids)
    if (SceneObject* o = grid.Get()) o->Hide();
  const int k = RandomRange(0, static_cast<int>(grids.size()));
  if (SceneObject* chosen = grids[static_cast<size_t>(k)].Get()) chosen->Show();
}

}  // namespace tb
