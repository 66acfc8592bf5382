/*
 * Stops an empty picture list with a logged error before ShowOneAtRandom draws from it.
 */
#include "app/picture_choice.h"

#include "platform/engine.h"

namespace tb {

void ColorGridGeneration(const std::vector<ObjectRef>& grids) {
  if (grids.empty()) {
    LogError("ColorGridGeneration: the scene lists no pictures");
    return;
  }
  ShowOneAtRandom(grids);
}

}  // namespace tb
