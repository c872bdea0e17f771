// The process's resident memory.
#pragma once

namespace plat {

// Gives the pages the heap holds free back to the system, so that what was
// freed after loading no longer counts as resident. Costs a walk of the
// heap: call it once after a load, never per frame.
void TrimWorkingSet();

}  // namespace plat
