// button.dat: whatever the file holds, A, B and C each keep a bit, so the
// menus can always be worked.
#include <cstddef>
#include <cstdint>

#include "engine/input/input.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchFolder();
  fuzz::WriteInputFile("button.dat", data, size);
  LoadButtonMap();
  const int32_t* m = gButtonMasks.masks;
  if (m[kButtonA] == 0 || m[kButtonB] == 0 || m[kButtonC] == 0) __builtin_trap();
  return 0;
}
