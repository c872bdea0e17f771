// Pictures: BMP, TGA, DDS (our decoders), PNG and JPEG (through their
// libraries), told apart by their contents as the texture loader does, then
// resized as a texture of another size would be.
#include <cstddef>
#include <cstdint>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Image image;
  if (!plat::DecodeImage(data, size, &image)) return 0;
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) __builtin_trap();
  if (image.width > 0 && image.height > 0) plat::ResizeImage(image, 7, 5, plat::kFilterLinear);
  return 0;
}
