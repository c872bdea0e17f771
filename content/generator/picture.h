// Pictures of the stand-in data set: an ARGB canvas with the few drawing
// operations the textures need, and encoders for the file formats the game
// reads (BMP, TGA, DDS).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

using Bytes = std::vector<std::uint8_t>;

struct Colour {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

Colour Mix(const Colour& a, const Colour& b, float t);

// One picture, rows top to bottom, pixels as 0xAARRGGBB.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Picture() = default;
  Picture(int w, int h, std::uint32_t fill = 0xFF000000u);

  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int x, int y, std::uint32_t argb) { pixels[static_cast<size_t>(y) * width + x] = argb; }
  void Set(int x, int y, const Colour& c);
};

std::uint32_t PackColour(const Colour& c);

// The picture stretched to w by h with bilinear sampling; pictures the game
// draws at another size than their own are made at the drawn size first, so
// that the stretch gives their art its proper proportions again.
Picture Resized(const Picture& p, int w, int h);

// Tileable value noise in [0, 1): the lattice wraps every `period` cells, so a
// picture whose width is a multiple of the period's cell size repeats exactly.
float TileNoise(float x, float y, int period, std::uint32_t seed);
// Sum of octaves of TileNoise, each twice the frequency and half the weight.
float TileFractal(float x, float y, int period, int octaves, std::uint32_t seed);
// A deterministic 32-bit hash of a few integers.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);

Bytes EncodeBmp(const Picture& p);  // 24 bits, bottom-up
Bytes EncodeTga(const Picture& p);  // 32 bits with alpha, uncompressed, bottom-left origin
Bytes EncodeDds(const Picture& p);  // uncompressed A8R8G8B8, one level

}  // namespace datagen
