#pragma once
// Picks which of the authored balloon grids a memory round uses.
#include <vector>

#include "platform/handle.h"
#include "platform/scene_object.h"

namespace tb {

// Hides both result panels and every grid, then shows one grid drawn from the game's random source.
void MemoryGridGeneration(const std::vector<ObjectRef>& grids, const ObjectRef& winpanel,
                          const ObjectRef& losepanel);

}  // namespace tb
