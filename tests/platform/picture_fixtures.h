// Small pictures in each file format, built byte by byte for the decoder
// tests.
#pragma once

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// Low byte first, so 0x1234 is appended as 34 12; bits above the sixteenth are dropped.
inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes already in the file, low byte first, and never grows it: `at` + 4 must not
// exceed the size, as nothing here checks it.
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The reference picture, 3 by 2, top row first.
inline const std::vector<uint32_t>& Reference() {
  // Each pixel is 0xAARRGGBB, and the last, 0xFF804020, has three different channels, so swapped
  // channels show up. Built once on first use, so the returned reference stays good.
  static const std::vector<uint32_t> kPixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                                0xFFFFFFFFu, 0xFF000000u, 0xFF804020u};
  return kPixels;
}

// A bitmap file: the 40-byte header (plus `extra` header bytes such as bit
// masks), then the palette, then `data`.
inline Bytes Bmp(int32_t width, int32_t height, uint32_t bits, uint32_t compression,
                 const std::vector<uint32_t>& palette, const Bytes& data, const Bytes& extra = {},
                 uint32_t colorsUsed = 0) {
  Bytes b = {'B', 'M'};
  // Pixel data follows the 14-byte file header, the 40-byte header, `extra` and four bytes a
  // palette colour: 54 with neither, 62 with two colours.
  uint32_t dataAt = static_cast<uint32_t>(14 + 40 + extra.size() + 4 * palette.size());
  Put32(b, dataAt + static_cast<uint32_t>(data.size()));
  Put32(b, 0);
  Put32(b, dataAt);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  // A negative height keeps its two's complement bits, so -2 is stored as 0xFFFFFFFE, which marks
  // rows stored top first.
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, compression);
  Put32(b, static_cast<uint32_t>(data.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  // A nonzero `colorsUsed` is written as given, so a header can claim a different count from the
  // palette that follows.
  Put32(b, colorsUsed ? colorsUsed : static_cast<uint32_t>(palette.size()));
  Put32(b, 0);
  b.insert(b.end(), extra.begin(), extra.end());
  // Low byte first gives blue, green, red; the mask leaves the fourth byte zero.
  for (uint32_t c : palette) Put32(b, c & 0x00FFFFFFu);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The reference picture as 24-bit rows, bottom row first, padded to 4 bytes.
inline Bytes Bmp24Reference() {
  Bytes data;
  for (int y = 1; y >= 0; --y) {
    for (int x = 0; x < 3; ++x) {
      uint32_t c = Reference()[static_cast<size_t>(y) * 3 + x];
      data.insert(data.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
    }
    // Three pixels take 9 bytes, so three zeros bring the row to 12.
    data.insert(data.end(), 3, 0);
  }
  return Bmp(3, 2, 24, 0, {}, data);
}

// A Targa file of the reference picture.
inline Bytes Tga(uint8_t type, uint32_t depth, uint8_t descriptor, const Bytes& pixelData,
                 const std::vector<uint32_t>& map = {}, uint32_t mapBits = 0, uint32_t width = 3, uint32_t height = 2) {
  // The leading 2 is the length of the identifier, and must match the two bytes "id" put after the
  // header, or the map and pixels would be read from the wrong place.
  Bytes b = {2, static_cast<uint8_t>(map.empty() ? 0 : 1), type};
  Put16(b, 0);
  Put16(b, static_cast<uint32_t>(map.size()));
  b.push_back(static_cast<uint8_t>(mapBits));
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, width);
  Put16(b, height);
  b.push_back(static_cast<uint8_t>(depth));
  b.push_back(descriptor);
  b.insert(b.end(), {'i', 'd'});
  for (uint32_t c : map) {
    b.insert(b.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
    // Only 32-bit maps store alpha; any other `mapBits` still gets three bytes an entry.
    if (mapBits == 32) b.push_back(static_cast<uint8_t>(c >> 24));
  }
  b.insert(b.end(), pixelData.begin(), pixelData.end());
  return b;
}

// A surface file: the header with the pixel format, then `data`.
inline Bytes Dds(uint32_t width, uint32_t height, uint32_t pfFlags, uint32_t fourCc, uint32_t bits,
                 const uint32_t masks[4], const Bytes& data) {
  Bytes b = {'D', 'D', 'S', ' '};
  Put32(b, 124);
  Put32(b, 0x1007);
  Put32(b, height);
  Put32(b, width);
  for (int i = 0; i < 2 + 1 + 11; ++i) Put32(b, 0);  // pitch, depth, mip count, reserved
  Put32(b, 32);
  Put32(b, pfFlags);
  Put32(b, fourCc);
  Put32(b, bits);
  // Null `masks` writes four zeros, for formats that are named by `fourCc` alone.
  for (int i = 0; i < 4; ++i) Put32(b, masks ? masks[i] : 0);
  for (int i = 0; i < 5; ++i) Put32(b, 0);  // caps, reserved
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Copies the characters in memory order, so on a little-endian machine Put32 writes them back in
// the order of the string. `s` needs at least four characters.
inline uint32_t FourCc(const char* s) {
  uint32_t v;
  std::memcpy(&v, s, 4);
  return v;
}

// libpng calls this for each piece of output; the pointer is the one Png gave to png_set_write_fn.
inline void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// With a null flush function libpng would fall back to its own, which takes the output pointer for
// a FILE.
inline void FlushNothing(png_structp) {}

// A PNG written by libpng: RGBA, or the picture through a palette with one
// transparent entry.
inline Bytes Png(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height, bool paletted) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToBytes, FlushNothing);
  std::vector<Bytes> rows(height);
  if (paletted) {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colors;
    std::vector<png_byte> alphas;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t c = pixels[y * width + x];
        colors.push_back(
            png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
        alphas.push_back(static_cast<png_byte>(c >> 24));
        // Every pixel gets its own palette entry, equal colours included, so the index is the
        // pixel's position: the last of a 3 by 2 picture is 5. A palette holds at most 256
        // entries, which limits the picture to 256 pixels.
        rows[y].push_back(static_cast<uint8_t>(y * width + x));
      }
    }
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  } else {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t c = pixels[y * width + x];
        rows[y].insert(rows[y].end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                       static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)});
      }
    }
  }
  // libpng keeps these pointers rather than copying the rows, so they are taken once the rows are
  // filled, and both vectors must outlive png_write_png.
  std::vector<png_bytep> pointers;
  for (Bytes& r : rows) pointers.push_back(r.data());
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A JPEG of one flat colour, written by libjpeg at full quality.
inline Bytes Jpeg(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Defaults depend on the input colour space, so that is set first; they also reset the quality,
  // so that is set after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  Bytes row;
  for (uint32_t x = 0; x < width; ++x) row.insert(row.end(), {r, g, b});
  while (cinfo.next_scanline < height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // `buffer` and `size` are final only after jpeg_finish_compress. libjpeg allocated the buffer,
  // having been given null, and destroying the compressor does not release it, hence the free
  // below.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

}  // namespace fixtures
