// Vertex layouts and the colour packing shared by the drawing managers.
#pragma once

#include <cstdint>

#include "platform/video.h"

// Screen-space vertex (position in back-buffer pixels, rhw 1), diffuse,
// specular, one texture coordinate pair: 32 bytes. Text and sprites.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 32);
constexpr uint32_t kScreenVertexFvf =
    plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfSpecular | plat::kFvfTex1;  // 0x1C4

// World-space vertex, diffuse, specular, one texture coordinate pair: 28
// bytes. Billboards and lines.
struct WorldVertex {
  float x, y, z;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};
static_assert(sizeof(WorldVertex) == 28);
constexpr uint32_t kWorldVertexFvf = plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfSpecular | plat::kFvfTex1;  // 0x1C2

// A colour of floats 0 to 1 as alpha, red, green, blue bytes, most significant
// first: each component times 255, truncated toward zero, kept to 8 bits.
inline uint32_t PackFloatColor(float r, float g, float b, float a) {
  const auto byte = [](float c) { return static_cast<uint32_t>(static_cast<int32_t>(c * 255.0f)) & 0xFFu; };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}
