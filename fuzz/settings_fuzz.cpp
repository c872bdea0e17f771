// setting.dat: whatever the file holds, every setting comes out as one of its
// field's choices.
#include <cstddef>
#include <cstdint>

#include "engine/system/frame_state.h"
#include "frontend/settings.h"
#include "fuzz/scratch_folder.h"
#include "game/play_results.h"

namespace {

// Both ends count as allowed.
bool OneOf(int32_t value, int32_t lowest, int32_t highest) { return value >= lowest && value <= highest; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchFolder();
  fuzz::WriteInputFile("setting.dat", data, size);
  LoadSettings();
  // The ranges are those of the fields' choices; the frame rates are 60 divided by 1, 2, 3 and 4.
  // The last condition ties two settings together: a windowed game must come out at 640x480.
  bool sound = OneOf(gEffectLevel, 0, 4) && OneOf(gShadow, 0, 1) && OneOf(gEnvironmentMapping, 0, 1) &&
               OneOf(gAfterimage, 0, 1) && OneOf(gWindowed, 0, 1) && OneOf(gResolution, 0, 2) &&
               OneOf(gShipColor, 0, 2) && OneOf(gViewMode, 0, 1) && OneOf(gStartStage, 0, 2) &&
               (gFrameRate == 60 || gFrameRate == 30 || gFrameRate == 20 || gFrameRate == 15) &&
               (gWindowed == 0 || gResolution == kResolution640x480);
  // Music choices are held to a lower bound alone.
  for (int32_t choice : gMusicChoice) sound = sound && choice >= kMusicDefault;
  // The trap ends the process, which makes the fuzzer keep the input as a crash.
  if (!sound) __builtin_trap();
  return 0;
}
