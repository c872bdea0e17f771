// What the picture decoders share: bounds-checked little-endian reads and
// the channel arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image.h"

namespace plat {

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A channel under `mask` of a packed pixel, scaled to 0..255; `absent` when
// the mask is 0.
uint32_t MaskedChannel(uint32_t pixel, uint32_t mask, uint32_t absent);

// Checks a picture's size and makes room for its pixels.
bool StartImage(Image* out, uint64_t width, uint64_t height);

}  // namespace plat
