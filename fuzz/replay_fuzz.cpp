// Replay files as the browser meets them: listed with their header read,
// selected, and loaded whole for playback (masks, runs decoded into the
// input record, end marker).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/input/input.h"
#include "frontend/replay_browser.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchFolder();
  fuzz::WriteInputFile("REPLAY/KV001.REP", data, size);
  ListReplayFiles();
  if (gReplayCount != 1) __builtin_trap();
  SelectReplayEntry(0);
  if (LoadReplayFile(gReplayOrder[0]) == 1) {
    const ReplayHeader& h = gSelectedReplayHeader;
    if (h.resolution < 0 || h.resolution > 2 || h.shipColor < 0 || h.shipColor > 2) __builtin_trap();
    const int32_t* m = gButtonMasks.masks;
    if (m[kButtonA] == 0 || m[kButtonB] == 0 || m[kButtonC] == 0) __builtin_trap();
  }
  SetDefaultButtonMasks();
  return 0;
}
