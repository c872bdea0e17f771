// Counts the program's C++ heap allocations (every operator new), so that the
// benchmark can tell whether steady play allocates per frame. Allocations
// inside the C libraries underneath (the GL driver, SDL) are not counted.
#pragma once

#include <cstdint>

namespace bench {

uint64_t HeapAllocations();
// Those asked for by this program's own code, not by the libraries (the
// renderer compiling its shaders, say).
uint64_t OwnHeapAllocations();
// While on, each of the program's own allocations writes its call stack to
// standard error (korvan_bench turns it on for the counted frames when
// KORVAN_BENCH_TRACE_ALLOCATIONS is set).
void TraceOwnAllocations(bool on);

}  // namespace bench
