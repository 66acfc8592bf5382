#include "app/grid_generation.h"

#include "platform/engine.h"

namespace tb {

void MemoryGridGeneration(const std::vector<ObjectRef>& grids, const ObjectRef& winpanel,
                          const ObjectRef& losepanel) {
  HideIfSet(winpanel);
  HideIfSet(losepanel);
  if (grids.empty()) {
    LogError("MemoryGridGeneration: the scene lists no grids");
    return;
  }
  // Hiding first ends the running game's routines before the chosen grid starts a fresh one.
  ShowOneAtRandom(grids);
}

}  // namespace tb
