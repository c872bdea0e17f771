// DirectDraw surfaces: the top level of an uncompressed RGB(A) or luminance
// surface, or of a DXT1, DXT3 or DXT5 compressed one.
#include <cstring>

#include "platform/image_internal.h"

namespace plat {

namespace {

constexpr size_t kDdsHeaderSize = 4 + 124;
enum : uint32_t {
  kPfAlphaPixels = 0x1,
  kPfAlpha = 0x2,
  kPfFourCc = 0x4,
  kPfRgb = 0x40,
  kPfLuminance = 0x20000,
};

uint32_t FourCc(const char* s) { return Le32(reinterpret_cast<const uint8_t*>(s)); }

// Widens each channel by repeating its top bits in the low ones, so both ends are exact: red 31
// gives 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
uint32_t Expand565(uint32_t c) {
  uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return Argb(0xFF, r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
}

// Blends the three colour bytes one at a time, as (a * wa + b * wb) / d rounded down, and forces
// alpha to 0xFF. Channels of 255 and 0 with weights 2, 1 over 3 give 170.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t d) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= ((ca * wa + cb * wb) / d) << shift;
  }
  return out;
}

// The 16 colours of a colour block; `threeColor` allows DXT1's mode with a
// transparent fourth colour.
void DecodeColorBlock(const uint8_t* block, bool threeColor, uint32_t out[16]) {
  uint32_t c0 = Le16(block), c1 = Le16(block + 2);
  uint32_t colors[4] = {Expand565(c0), Expand565(c1), 0, 0};
  // The order of the two stored 565 values picks the mode. Equal values count as three-colour for
  // DXT1; DXT3 and DXT5 pass false and so get four colours whatever the order.
  if (c0 > c1 || !threeColor) {
    colors[2] = Mix(colors[0], colors[1], 2, 1, 3);
    colors[3] = Mix(colors[0], colors[1], 1, 2, 3);
  } else {
    colors[2] = Mix(colors[0], colors[1], 1, 1, 2);
    colors[3] = 0x00000000u;
  }
  // Two bits per pixel, lowest bits first, row by row: a low byte of 0xE4 gives the first four
  // pixels colours 0, 1, 2, 3.
  uint32_t bits = Le32(block + 4);
  for (int i = 0; i < 16; ++i) out[i] = colors[(bits >> (2 * i)) & 3];
}

void DecodeExplicitAlpha(const uint8_t* block, uint32_t px[16]) {
  for (int i = 0; i < 16; ++i) {
    // Each byte holds two pixels, the low half first. Multiplying by 17 spreads 0..15 over 0..255:
    // 8 becomes 136 and 15 becomes 255.
    uint32_t a = (block[i / 2] >> (4 * (i % 2))) & 15;
    px[i] = (px[i] & 0x00FFFFFFu) | (a * 17) << 24;
  }
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint32_t px[16]) {
  uint32_t a[8] = {block[0], block[1]};
  // A larger first value means six steps between the two: 255 and 0 give 218 at index 2 down to 36
  // at index 7. Otherwise there are four steps, and the last two indices are fixed at 0 and 255.
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
    a[6] = 0;
    a[7] = 255;
  }
  // The 3-bit indices straddle bytes (the third takes bits 6 to 8), so the six bytes are joined
  // into one 48-bit number first.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) px[i] = (px[i] & 0x00FFFFFFu) | a[(bits >> (3 * i)) & 7] << 24;
}

bool DecodeCompressed(const uint8_t* p, size_t available, uint32_t fourCc, Image* out) {
  const bool dxt1 = fourCc == FourCc("DXT1");
  const size_t blockBytes = dxt1 ? 8 : 16;
  // Partial blocks are stored whole, hence the rounding up: a width of 5 takes 2 blocks.
  const size_t bw = (out->width + 3) / 4, bh = (out->height + 3) / 4;
  if (bw * bh * blockBytes > available) return false;
  out->hasAlpha = true;
  for (size_t by = 0; by < bh; ++by) {
    for (size_t bx = 0; bx < bw; ++bx, p += blockBytes) {
      uint32_t px[16];
      if (dxt1) {
        DecodeColorBlock(p, true, px);
      } else {
        // The 16-byte block has alpha in its first half and colour in its second. Colour goes
        // first because it writes whole pixels, while the alpha decoders replace just the top
        // byte.
        DecodeColorBlock(p + 8, false, px);
        if (fourCc == FourCc("DXT3")) {
          DecodeExplicitAlpha(p, px);
        } else {
          DecodeInterpolatedAlpha(p, px);
        }
      }
      for (size_t i = 0; i < 16; ++i) {
        size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Drops the padding pixels of edge blocks: at width 5, the second block contributes only x
        // = 4.
        if (x < out->width && y < out->height) out->pixels[y * out->width + x] = px[i];
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeDds(const uint8_t* data, size_t size, Image* out) {
  // The size test comes first, as the comparison and every header read below rely on those 128
  // bytes being there.
  if (size < kDdsHeaderSize || std::memcmp(data, "DDS ", 4) != 0) return false;
  const uint8_t* h = data + 4;
  if (Le32(h) != 124 || Le32(h + 72) != 32) return false;
  const uint32_t height = Le32(h + 8), width = Le32(h + 12);
  const uint8_t* pf = h + 72;
  const uint32_t flags = Le32(pf + 4), fourCc = Le32(pf + 8), bits = Le32(pf + 12);
  const uint32_t masks[4] = {Le32(pf + 16), Le32(pf + 20), Le32(pf + 24), Le32(pf + 28)};
  // Zero sides are refused here, which also keeps height - 1 in the size check below from
  // wrapping.
  if (width == 0 || height == 0 || !StartImage(out, width, height)) return false;
  const uint8_t* p = data + kDdsHeaderSize;
  const size_t available = size - kDdsHeaderSize;

  if (flags & kPfFourCc) {
    if (fourCc != FourCc("DXT1") && fourCc != FourCc("DXT3") && fourCc != FourCc("DXT5")) return false;
    return DecodeCompressed(p, available, fourCc, out);
  }
  if (!(flags & (kPfRgb | kPfLuminance | kPfAlpha))) return false;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const size_t bytes = bits / 8;
  // Rows follow one another at the pitch the header gives, when it gives one.
  const uint32_t headerFlags = Le32(h + 4), pitch = Le32(h + 16);
  const size_t rowBytes = static_cast<size_t>(width) * bytes;
  // A pitch smaller than a packed row is ignored, so rowPitch - rowBytes cannot go below zero.
  const size_t rowPitch = (headerFlags & 0x8) && pitch >= rowBytes ? pitch : rowBytes;
  // The last row needs no padding after it: 3 by 2 pixels of 24 bits at pitch 12 need 12 + 9 = 21
  // bytes.
  if (static_cast<uint64_t>(rowPitch) * (height - 1) + rowBytes > available) return false;
  const bool alpha = (flags & (kPfAlphaPixels | kPfAlpha)) && masks[3] != 0;
  out->hasAlpha = alpha;
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i, p += bytes) {
    // On the first pixel of each later row, skips the padding that ended the row before.
    if (i > 0 && i % width == 0) p += rowPitch - rowBytes;
    uint32_t v = 0;
    for (size_t k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
    uint32_t a = alpha ? MaskedChannel(v, masks[3], 0xFF) : 0xFF;
    // RGB takes precedence when several format flags are set; a surface with alpha alone comes out
    // black under its alpha.
    if (flags & kPfRgb) {
      out->pixels[i] =
          Argb(a, MaskedChannel(v, masks[0], 0), MaskedChannel(v, masks[1], 0), MaskedChannel(v, masks[2], 0));
    } else if (flags & kPfLuminance) {
      uint32_t l = MaskedChannel(v, masks[0], 0);
      out->pixels[i] = Argb(a, l, l, l);
    } else {
      out->pixels[i] = Argb(a, 0, 0, 0);
    }
  }
  return true;
}

}  // namespace plat
