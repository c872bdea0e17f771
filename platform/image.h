// Pictures and the textures made from them. BMP, TGA and DDS (uncompressed,
// DXT1, DXT3, DXT5) are decoded here, PNG and JPEG through their libraries;
// every decoder refuses a truncated or inconsistent picture. Textures take
// their size from the picture unless told otherwise, get a mipmap chain, and
// may have a colour key: pixels of exactly that colour (alpha included)
// become transparent black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace plat {

// A decoded picture: width * height values 0xAARRGGBB, the top row first.
// hasAlpha is false for pictures without an alpha channel (their alpha is
// 0xFF everywhere).
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;
  bool hasAlpha = false;
};

// Pictures larger than this on either side are refused.
constexpr uint32_t kMaxImageSide = 8192;

// Decodes a picture of any of the formats, told apart by their contents.
bool DecodeImage(const void* data, size_t size, Image* out);
bool DecodeBmp(const uint8_t* data, size_t size, Image* out);
bool DecodeTga(const uint8_t* data, size_t size, Image* out);
bool DecodeDds(const uint8_t* data, size_t size, Image* out);
bool DecodePng(const uint8_t* data, size_t size, Image* out);
bool DecodeJpeg(const uint8_t* data, size_t size, Image* out);

struct TextureLoadParams {
  uint32_t width = 0;      // 0: the picture's
  uint32_t height = 0;     // 0: the picture's
  uint32_t mipLevels = 0;  // 0: the full chain down to 1 by 1
  // kFormatUnknown: A8R8G8B8 for pictures with alpha, else X8R8G8B8.
  Format format = kFormatUnknown;
  TextureFilter filter = kFilterLinear;     // for a picture resized to the texture
  TextureFilter mipFilter = kFilterLinear;  // for each smaller level
  uint32_t colorKey = 0;                    // 0: none
};

// What the texture cache loads every picture with: the picture's size, the
// full chain, A8R8G8B8, linear filters, opaque black keyed out.
constexpr TextureLoadParams kKeyedTextureParams{0, 0, 0, kFormatA8R8G8B8, kFilterLinear, kFilterLinear, 0xFF000000u};

// Textures from a picture in memory or in a file (a game file name, found
// through the file name resolver). NULL when the picture cannot be read.
Texture* CreateTextureFromFileInMemoryEx(Device* device, const void* data, size_t size,
                                         const TextureLoadParams& params);
Texture* CreateTextureFromFileEx(Device* device, const char* path, const TextureLoadParams& params);
// With the defaults: the picture's size and format, the full chain, no key.
Texture* CreateTextureFromFile(Device* device, const char* path);

// Fills one level of a cube face from a picture, resized to the face with
// the filter (the sky cube's point filter unless told otherwise); pixels
// equal to a non-zero colour key become transparent black. False when the
// data is not a picture.
bool LoadCubeFaceFromFileInMemory(CubeTexture* cube, CubeFace face, uint32_t level, const void* data, size_t size,
                                  TextureFilter filter = kFilterPoint, uint32_t colorKey = 0);

// The picture resized to width by height: point sampling, or bilinear.
Image ResizeImage(const Image& image, uint32_t width, uint32_t height, TextureFilter filter);

}  // namespace plat
