// Windows bitmaps: 1, 4 and 8 bits with a palette (8 and 4 also run-length
// coded), 16 and 32 bits with or without bit fields, 24 bits; bottom-up or
// top-down.
#include <cstring>

#include "platform/image_internal.h"

namespace plat {

namespace {

enum : uint32_t { kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitFields = 3, kBmpAlphaBitFields = 6 };

struct BmpInfo {
  // 64 bits wide so that negating the smallest 32-bit height cannot overflow.
  int64_t width = 0;
  int64_t height = 0;  // negative: the top row comes first
  uint32_t bits = 0;
  uint32_t compression = kBmpRgb;
  uint32_t colorsUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  // Counted from the start of the file. Entries have 3 bytes after a 12-byte header and 4 after a
  // longer one.
  size_t paletteAt = 0;
  size_t paletteEntrySize = 4;
};

// Decodes run-length coded rows of 8- or 4-bit indices into `indices`
// (bottom row first). Every run and move must stay inside the picture.
bool DecodeRle(const uint8_t* p, const uint8_t* end, bool four, uint32_t width, uint32_t height,
               std::vector<uint8_t>* indices) {
  // The next pixel to write. x may equal width after a full row, and put refuses to write there,
  // so a run does not wrap to the next row. Pixels that a move or an early line end skips keep the
  // 0 the caller filled in.
  uint32_t x = 0, y = 0;
  auto put = [&](uint8_t index) {
    if (x >= width || y >= height) return false;
    (*indices)[static_cast<size_t>(y) * width + x++] = index;
    return true;
  };
  while (end - p >= 2) {
    uint8_t count = p[0], value = p[1];
    p += 2;
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i) {
        // At 4 bits a run alternates the two halves of value, high half first: count 5 and value
        // 0x3A give 3, 10, 3, 10, 3.
        uint8_t index = four ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value;
        if (!put(index)) return false;
      }
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of picture
        return true;
      case 2:  // move
        if (end - p < 2) return false;
        x += p[0];
        y += p[1];
        p += 2;
        if (x > width || y > height) return false;
        break;
      default: {  // a literal run, padded to 16 bits
        // Two 4-bit indices share a byte, rounded up: value 5 takes 3 bytes, and p then moves by 4
        // to skip the padding.
        size_t bytes = four ? (value + 1u) / 2u : value;
        if (static_cast<size_t>(end - p) < bytes) return false;
        for (uint32_t i = 0; i < value; ++i) {
          uint8_t index = four ? static_cast<uint8_t>(i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 15) : p[i];
          if (!put(index)) return false;
        }
        p += bytes + (bytes & 1);
        if (p > end) return false;
        break;
      }
    }
  }
  return false;  // no end-of-picture mark
}

bool ReadInfo(const uint8_t* data, size_t size, BmpInfo* info) {
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const uint8_t* h = data + 14;
  uint32_t headerSize = Le32(h);
  if (headerSize == 12) {
    info->width = Le16(h + 4);
    info->height = Le16(h + 6);
    info->bits = Le16(h + 10);
    info->paletteEntrySize = 3;
  } else if (headerSize >= 40 && headerSize <= size - 14) {
    info->width = static_cast<int32_t>(Le32(h + 4));
    info->height = static_cast<int32_t>(Le32(h + 8));
    info->bits = Le16(h + 14);
    info->compression = Le32(h + 16);
    info->colorsUsed = Le32(h + 32);
    if (info->compression == kBmpBitFields || info->compression == kBmpAlphaBitFields) {
      // The masks follow a 40-byte header and are part of a longer one.
      size_t count = info->compression == kBmpAlphaBitFields || headerSize >= 56 ? 4 : 3;
      if (14 + 40 + 4 * count > size) return false;
      for (size_t i = 0; i < count; ++i) info->masks[i] = Le32(h + 40 + 4 * i);
      // Masks after a 40-byte header push the palette back: three masks make headerSize 52 and
      // paletteAt 66.
      if (headerSize == 40) headerSize += static_cast<uint32_t>(4 * count);
    }
  } else {
    return false;
  }
  if (Le16(h + (headerSize == 12 ? 8 : 12)) != 1) return false;  // planes
  info->paletteAt = 14 + headerSize;
  return true;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Image* out) {
  BmpInfo info;
  if (!ReadInfo(data, size, &info)) return false;
  const bool topDown = info.height < 0;
  const int64_t height = topDown ? -info.height : info.height;
  if (info.width <= 0 || height <= 0 ||
      !StartImage(out, static_cast<uint64_t>(info.width), static_cast<uint64_t>(height))) {
    return false;
  }
  const uint32_t w = out->width, hgt = out->height;
  const size_t dataAt = Le32(data + 10);
  // Checked early because size - dataAt is used below and would wrap otherwise.
  if (dataAt > size) return false;

  const uint32_t bits = info.bits;
  const bool rle = info.compression == kBmpRle8 || info.compression == kBmpRle4;
  if (rle && (topDown || (info.compression == kBmpRle8 ? bits != 8 : bits != 4))) return false;
  bool fields = info.compression == kBmpBitFields || info.compression == kBmpAlphaBitFields;
  if (!rle && !fields && info.compression != kBmpRgb) return false;
  if (fields && bits != 16 && bits != 32) return false;

  // The palette of the indexed depths.
  std::vector<uint32_t> palette;
  if (bits == 1 || bits == 4 || bits == 8) {
    size_t count = info.colorsUsed ? info.colorsUsed : (1u << bits);
    if (count > (1u << bits)) return false;
    // The palette has to end at or before the pixel data, which itself starts inside the file, so
    // the entry reads below stay in bounds.
    if (info.paletteAt + count * info.paletteEntrySize > dataAt) return false;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = data + info.paletteAt + i * info.paletteEntrySize;
      palette.push_back(Argb(0xFF, e[2], e[1], e[0]));
    }
  } else if (bits != 16 && bits != 24 && bits != 32) {
    return false;
  }

  auto storeRow = [&](uint32_t fileRow) -> uint32_t* {
    // Bottom-up files are flipped here: with 4 rows, file row 0 lands in picture row 3.
    uint32_t y = topDown ? fileRow : hgt - 1 - fileRow;
    return out->pixels.data() + static_cast<size_t>(y) * w;
  };

  if (rle) {
    std::vector<uint8_t> indices(static_cast<size_t>(w) * hgt, 0);
    if (!DecodeRle(data + dataAt, data + size, bits == 4, w, hgt, &indices)) return false;
    for (uint32_t r = 0; r < hgt; ++r) {
      uint32_t* row = storeRow(r);
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t index = indices[static_cast<size_t>(r) * w + x];
        // The palette can hold fewer colours than the depth allows, so the index is checked
        // against its real length.
        if (index >= palette.size()) return false;
        row[x] = palette[index];
      }
    }
    return true;
  }

  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
  // bytes. The size check below counts the padding of the last row too.
  const uint64_t stride = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
  if (stride * hgt > size - dataAt) return false;
  uint32_t masks[4] = {info.masks[0], info.masks[1], info.masks[2], info.masks[3]};
  // Plain 16-bit pixels have five bits per channel and an unused top bit; these masks let them
  // share the path of the bit fields.
  if (!fields && bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  out->hasAlpha = fields && masks[3] != 0;
  for (uint32_t r = 0; r < hgt; ++r) {
    const uint8_t* src = data + dataAt + stride * r;
    uint32_t* row = storeRow(r);
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t value;
      switch (bits) {
        case 1:
        case 4:
        case 8: {
          uint32_t perByte = 8 / bits;
          // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 reads byte 1 with shift
          // 8 - (2 + 1) = 5.
          uint32_t shift = 8 - bits * (x % perByte + 1);
          uint32_t index = (src[x / perByte] >> shift) & ((1u << bits) - 1);
          if (index >= palette.size()) return false;
          row[x] = palette[index];
          continue;
        }
        case 16:
          value = Le16(src + 2 * x);
          break;
        case 24:
          row[x] = Argb(0xFF, src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          continue;
        default:
          value = Le32(src + 4 * x);
          if (!fields) {
            // Without bit fields the fourth byte is not taken as alpha, so the pixel is made
            // opaque.
            row[x] = 0xFF000000u | (value & 0x00FFFFFFu);
            continue;
          }
          break;
      }
      // A missing alpha mask gives 0xFF, a missing colour mask 0.
      row[x] = Argb(MaskedChannel(value, masks[3], 0xFF), MaskedChannel(value, masks[0], 0),
                    MaskedChannel(value, masks[1], 0), MaskedChannel(value, masks[2], 0));
    }
  }
  return true;
}

}  // namespace plat
