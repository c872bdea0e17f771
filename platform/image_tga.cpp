// Targa pictures: colour-mapped (8-bit indices into a 15-, 16-, 24- or 32-bit
// map), true-colour (15, 16, 24, 32 bits) and grey (8 bits), each plain or
// run-length coded, in any of the four row and column orders.
#include "platform/image_internal.h"

namespace plat {

namespace {

enum : uint8_t { kTgaMapped = 1, kTgaTrueColor = 2, kTgaGrey = 3, kTgaRle = 8 };

// One stored colour of `bytes` bytes (2, 3 or 4), with `alphaBits` of alpha.
uint32_t ReadColor(const uint8_t* p, uint32_t bytes, uint32_t alphaBits) {
  switch (bytes) {
    case 2: {
      uint32_t v = Le16(p);
      uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      uint32_t a = alphaBits > 0 ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
      return Argb(a, r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
    }
    case 3:
      return Argb(0xFF, p[2], p[1], p[0]);
    default:
      return Argb(alphaBits > 0 ? p[3] : 0xFF, p[2], p[1], p[0]);
  }
}

}  // namespace

bool DecodeTga(const uint8_t* data, size_t size, Image* out) {
  if (size < 18) return false;
  const uint32_t idLength = data[0];
  const uint32_t mapType = data[1];
  const uint32_t type = data[2];
  const uint32_t mapFirst = Le16(data + 3), mapLength = Le16(data + 5), mapBits = data[7];
  const uint32_t width = Le16(data + 12), height = Le16(data + 14);
  const uint32_t depth = data[16], descriptor = data[17];
  const uint32_t alphaBits = descriptor & 15;
  const uint32_t kind = type & ~static_cast<uint32_t>(kTgaRle);
  const bool rle = (type & kTgaRle) != 0;
  if (type != kind && type != (kind | kTgaRle)) return false;
  if (kind != kTgaMapped && kind != kTgaTrueColor && kind != kTgaGrey) return false;
  if (mapType > 1 || (kind == kTgaMapped && mapType != 1)) return false;
  if (width == 0 || height == 0) return false;

  size_t at = 18 + idLength;
  if (at > size) return false;
  // The colour map, which a true-colour picture may carry and not use.
  std::vector<uint32_t> map;
  if (mapType == 1) {
    uint32_t entryBytes = (mapBits + 7) / 8;
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
    if (at + static_cast<size_t>(mapLength) * entryBytes > size) return false;
    for (uint32_t i = 0; i < mapLength; ++i)
      map.push_back(ReadColor(data + at + i * entryBytes, entryBytes, mapBits == 15 ? 0 : alphaBits));
    at += static_cast<size_t>(mapLength) * entryBytes;
  }
  uint32_t pixelBytes;
  if (kind == kTgaMapped) {
    if (depth != 8) return false;
    pixelBytes = 1;
  } else if (kind == kTgaGrey) {
    if (depth != 8) return false;
    pixelBytes = 1;
  } else {
    if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    pixelBytes = (depth + 7) / 8;
  }
  // A run packet stands for at most 128 pixels and takes at least one byte and
  // one stored pixel: a picture the data cannot fill is refused before its
  // pixels are allocated.
  const size_t total = static_cast<size_t>(width) * height;
  const size_t left = size - at;
  if (total > (rle ? left / (1 + pixelBytes) * 128 : left / pixelBytes)) return false;
  if (!StartImage(out, width, height)) return false;
  out->hasAlpha = alphaBits > 0 && (kind == kTgaTrueColor ? depth == 16 || depth == 32
                                                          : kind == kTgaMapped && (mapBits == 16 || mapBits == 32));

  bool failed = false;
  auto decode = [&](const uint8_t* p) -> uint32_t {
    if (kind == kTgaGrey) return Argb(0xFF, p[0], p[0], p[0]);
    if (kind == kTgaTrueColor) return ReadColor(p, pixelBytes, depth == 15 ? 0 : alphaBits);
    uint32_t index = p[0];
    if (index < mapFirst || index - mapFirst >= map.size()) {
      failed = true;
      return 0;
    }
    return map[index - mapFirst];
  };

  std::vector<uint32_t> stored(total);  // in file order
  if (!rle) {
    if (total * pixelBytes > size - at) return false;
    for (size_t i = 0; i < total; ++i) stored[i] = decode(data + at + i * pixelBytes);
  } else {
    size_t i = 0;
    while (i < total) {
      if (at >= size) return false;
      uint32_t header = data[at++];
      size_t count = (header & 0x7F) + 1u;
      if (count > total - i) return false;  // a packet may not run past the picture
      if (header & 0x80) {
        if (pixelBytes > size - at) return false;
        uint32_t value = decode(data + at);
        at += pixelBytes;
        for (size_t k = 0; k < count; ++k) stored[i++] = value;
      } else {
        if (count * pixelBytes > size - at) return false;
        for (size_t k = 0; k < count; ++k, at += pixelBytes) stored[i++] = decode(data + at);
      }
    }
  }
  if (failed) return false;
  const bool topDown = (descriptor & 0x20) != 0;
  const bool rightToLeft = (descriptor & 0x10) != 0;
  for (uint32_t r = 0; r < height; ++r) {
    uint32_t y = topDown ? r : height - 1 - r;
    for (uint32_t c = 0; c < width; ++c) {
      uint32_t x = rightToLeft ? width - 1 - c : c;
      out->pixels[static_cast<size_t>(y) * width + x] = stored[static_cast<size_t>(r) * width + c];
    }
  }
  return true;
}

}  // namespace plat
