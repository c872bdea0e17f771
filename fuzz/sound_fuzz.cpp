// The sound loader: waves (decoded and converted to the mix format) and MIDI
// files, as the sound archive hands them over.
#include <cstddef>
#include <cstdint>

#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Loader loader;
  plat::Segment* segment = loader.LoadSegmentFromMemory(data, size);
  if (segment != nullptr && segment->LengthFrames() < 0) __builtin_trap();
  delete segment;
  return 0;
}
