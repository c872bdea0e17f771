/*
 * Saves the device's back buffer, or any buffer of 32-bit pixels, as an RGB PNG. Both functions
 * return false on failure, and a failure inside libpng can leave a partly written file behind.
 */
#include "tests/game/screenshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "engine/graphics/device.h"

bool WriteBackBufferPng(const std::string& path) {
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  if (gDevice == nullptr || !gDevice->ReadBackBuffer(&pixels, &w, &h)) return false;
  return WritePixelsPng(path, pixels, w, h);
}

bool WritePixelsPng(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h) {
  // Widened before multiplying so that w * h can't wrap in 32 bits.
  if (pixels.size() < static_cast<size_t>(w) * h) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this must come before the calls that write.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(w * 3);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t p = pixels[y * w + x];
      // Red, green and blue come from the low 24 bits and the top byte is dropped: 0xFF804020
      // gives 128, 64, 32.
      row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}
