#pragma once
// Counts heap allocations made through operator new in the benchmark binary.
#include <cstdint>

namespace tb::bench {

uint64_t Allocations();

}  // namespace tb::bench
