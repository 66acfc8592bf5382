#pragma once
// The headless backend: no window, no input of its own (scripts queue pointer events), one frame
// a step as fast as the machine allows, nothing drawn, no sound device. Tests, replays and
// benchmarks run on it; the offscreen SDL backend adds screenshots to it.
#include "platform/backend.h"

namespace tb {

class HeadlessBackend final : public Backend {};

}  // namespace tb
