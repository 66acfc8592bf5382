#pragma once
// Picks which of the authored pictures a colouring round uses.
#include <vector>

#include "platform/handle.h"
#include "platform/scene_object.h"

namespace tb {

// Hides every picture, then shows one drawn from the game's random source.
void ColorGridGeneration(const std::vector<ObjectRef>& grids);

}  // namespace tb
