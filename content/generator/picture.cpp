/*
 * Turns float colours into packed 0xAARRGGBB pixels, stretches and textures them, and writes them
 * out as image files. The noise functions build on one integer hash, so equal arguments give equal
 * pictures. The encoders append to a byte vector through Put16 and Put32, low byte first, which
 * makes a packed pixel come out as blue, green, red, alpha. Pictures hold their top row first, so
 * the BMP and TGA encoders walk the rows backwards while the DDS encoder writes them as stored.
 */
#include "content/generator/picture.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// Adding a half before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The clamp keeps
// the cast within a byte.
std::uint8_t ToByte(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so noise cells join without a visible
// crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

// t is not clamped: values outside 0 to 1 extrapolate, and only PackColour brings the result back
// into range.
Colour Mix(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::uint32_t PackColour(const Colour& c) {
  return (static_cast<std::uint32_t>(ToByte(c.a)) << 24) | (static_cast<std::uint32_t>(ToByte(c.r)) << 16) |
         (static_cast<std::uint32_t>(ToByte(c.g)) << 8) | ToByte(c.b);
}

Picture::Picture(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

void Picture::Set(int x, int y, const Colour& c) { Set(x, y, PackColour(c)); }

// The source needs at least one pixel, because the clamps in channel require a non-empty range.
// Each output pixel blends only four source pixels, so shrinking to less than half size skips some
// of them.
Picture Resized(const Picture& p, int w, int h) {
  Picture out(w, h);
  auto channel = [&](int x, int y, int shift) {
    x = std::clamp(x, 0, p.width - 1);
    y = std::clamp(y, 0, p.height - 1);
    return static_cast<float>((p.At(x, y) >> shift) & 0xFFu);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Maps pixel centres rather than corners, which keeps the picture from shifting. From width
      // 4 to 2, x = 0 gives 0.5 * 4 / 2 - 0.5 = 0.5, halfway between columns 0 and 1.
      const float sx = (static_cast<float>(x) + 0.5f) * static_cast<float>(p.width) / static_cast<float>(w) - 0.5f;
      const float sy = (static_cast<float>(y) + 0.5f) * static_cast<float>(p.height) / static_cast<float>(h) - 0.5f;
      // floor matters at the left and top edges: widening 2 to 4 gives sx = -0.25, so x0 = -1 and
      // tx = 0.75, and channel clamps column -1 to 0.
      const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      const float tx = sx - static_cast<float>(x0), ty = sy - static_cast<float>(y0);
      std::uint32_t v = 0;
      for (int shift : {0, 8, 16, 24}) {
        const float top = channel(x0, y0, shift) * (1.0f - tx) + channel(x0 + 1, y0, shift) * tx;
        const float bottom = channel(x0, y0 + 1, shift) * (1.0f - tx) + channel(x0 + 1, y0 + 1, shift) * tx;
        const float value = top * (1.0f - ty) + bottom * ty;
        v |= static_cast<std::uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)) << shift;
      }
      out.Set(x, y, v);
    }
  return out;
}

std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float TileNoise(float x, float y, int period, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  auto lattice = [&](int i, int j) {
    // The % operator keeps the sign, so the period is added and reduced again: with period 4, -1
    // becomes 3. The period must be positive.
    const int wi = ((i % period) + period) % period, wj = ((j % period) + period) % period;
    // 24 bits fit a float exactly, so the result stays strictly below 1.
    return (Hash(static_cast<std::uint32_t>(wi), static_cast<std::uint32_t>(wj), seed) & 0xFFFFFFu) / 16777216.0f;
  };
  const float a = lattice(ix, iy), b = lattice(ix + 1, iy), c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float TileFractal(float x, float y, int period, int octaves, std::uint32_t seed) {
  float sum = 0.0f, weight = 0.5f, total = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += TileNoise(x, y, period, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
    total += weight;
    x *= 2.0f;
    y *= 2.0f;
    // The period doubles along with the coordinates, so every octave repeats over the same
    // distance as the first.
    period *= 2;
    weight *= 0.5f;
  }
  // Dividing by the summed weights, 0.875 for three octaves, keeps the range of TileNoise. At
  // least one octave is needed, or this is zero divided by zero.
  return sum / total;
}

Bytes EncodeBmp(const Picture& p) {
  // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes 16.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(p.width) * 3u + 3u) & ~3u;
  const std::uint32_t dataSize = rowBytes * static_cast<std::uint32_t>(p.height);
  Bytes out;
  out.reserve(54 + dataSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + dataSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(p.width));
  // A positive height declares bottom-up rows, which the loop below must match.
  Put32(out, static_cast<std::uint32_t>(p.height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, dataSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t v = p.At(x, y);
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
      out.push_back(static_cast<std::uint8_t>(v >> 16));
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(p.width) * 3u; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

Bytes EncodeTga(const Picture& p) {
  Bytes out;
  out.reserve(18 + p.pixels.size() * 4);
  out.push_back(0);  // no image id
  out.push_back(0);  // no colour map
  out.push_back(2);  // uncompressed true colour
  for (int i = 0; i < 5; ++i) out.push_back(0);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(p.width));
  Put16(out, static_cast<std::uint32_t>(p.height));
  out.push_back(32);
  out.push_back(8);  // 8 alpha bits, rows bottom to top
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) Put32(out, p.At(x, y));
  return out;
}

Bytes EncodeDds(const Picture& p) {
  Bytes out;
  out.reserve(128 + p.pixels.size() * 4);
  out.push_back('D');
  out.push_back('D');
  out.push_back('S');
  out.push_back(' ');
  Put32(out, 124);
  Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  Put32(out, static_cast<std::uint32_t>(p.height));
  Put32(out, static_cast<std::uint32_t>(p.width));
  Put32(out, static_cast<std::uint32_t>(p.width) * 4u);
  Put32(out, 0);  // depth
  Put32(out, 0);  // mip levels
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  Put32(out, 32);          // pixel format size
  Put32(out, 0x40 | 0x1);  // RGB with alpha
  Put32(out, 0);           // no four-cc
  Put32(out, 32);
  // The red, green, blue and alpha masks describe the packed pixel layout, so pixels are written
  // without reordering.
  Put32(out, 0x00FF0000u);
  Put32(out, 0x0000FF00u);
  Put32(out, 0x000000FFu);
  Put32(out, 0xFF000000u);
  Put32(out, 0x1000);  // texture
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (std::uint32_t v : p.pixels) Put32(out, v);
  return out;
}

}  // namespace datagen
