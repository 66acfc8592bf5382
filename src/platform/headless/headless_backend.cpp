/*
 * Registers HeadlessBackend under the name "headless" during static initialisation.
 */
#include "platform/headless/headless_backend.h"

namespace tb {
namespace {
[[maybe_unused]] const bool kRegistered =
    RegisterBackend("headless", [] { return std::make_unique<HeadlessBackend>(); });
}  // namespace
}  // namespace tb
