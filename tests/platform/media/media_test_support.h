#pragma once
// Clock helpers for media tests: media advances in step 4 on the clock of the frame it runs in.
#include <cmath>

#include "platform/engine.h"

namespace tb::testing {

// Runs frames up to and including the one whose game time is `seconds`.
inline void RunTo(Engine& engine, double seconds) {
  while (engine.FrameTime() <= seconds + 1e-9) engine.Frame();
}

}  // namespace tb::testing
