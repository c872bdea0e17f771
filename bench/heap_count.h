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

}  // namespace bench
