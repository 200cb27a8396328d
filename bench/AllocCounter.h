// Counts heap allocations made by the process, so benchmarks can report allocations per frame.
#pragma once

#include <cstdint>

namespace bench {
std::uint64_t AllocationCount();
}
