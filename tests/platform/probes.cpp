/*
 * Registers the probe components so that scene text can name them.
 */
#include "probes.h"

namespace tb::testing {
TB_REGISTER_COMPONENT(ProbeHooks);
TB_REGISTER_COMPONENT(ProbeTicker);
}  // namespace tb::testing
