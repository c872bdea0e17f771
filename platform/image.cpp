/*
 * Decodes pictures and builds device textures and cube faces from them. DecodeImage picks the
 * decoder from the leading bytes; StartImage and MaskedChannel are helpers for decoders, and the
 * bitmap decoder uses both. Loading a texture runs in a fixed order: decode, colour key, resize,
 * create the texture, write the levels from largest to smallest, preload. The two loaders that
 * take a path end up in the in-memory one. When a decode or a level write fails the result is
 * null, and an unfinished texture is deleted first.
 */
#include "platform/image.h"

#include <bit>
#include <cstring>

#include "platform/file_bytes.h"
#include "platform/image_internal.h"

namespace plat {

// The mask's lowest bit gives the shift and its bit count the width. Narrow channels are scaled so
// that full stays full: mask 0x7C00 and pixel 0x4000 give 16, then 16 * 255 / 31 = 131. The early
// return for an empty mask also avoids a division by zero.
uint32_t MaskedChannel(uint32_t pixel, uint32_t mask, uint32_t absent) {
  if (mask == 0) return absent;
  uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
  uint32_t width = static_cast<uint32_t>(std::popcount(mask));
  uint32_t value = (pixel & mask) >> shift;
  if (width >= 8) return value >> (width - 8);
  return value * 255u / ((1u << width) - 1u);
}

bool StartImage(Image* out, uint64_t width, uint64_t height) {
  // The sides come in as 64-bit values and are checked before they are narrowed and multiplied, so
  // oversized header values cannot wrap.
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  out->width = static_cast<uint32_t>(width);
  out->height = static_cast<uint32_t>(height);
  out->hasAlpha = false;
  out->pixels.assign(static_cast<size_t>(width * height), 0xFF000000u);
  return true;
}

bool DecodeImage(const void* data, size_t size, Image* out) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || !out) return false;
  bool ok;
  if (size >= 2 && p[0] == 'B' && p[1] == 'M') {
    ok = DecodeBmp(p, size, out);
  } else if (size >= 4 && std::memcmp(p, "DDS ", 4) == 0) {
    ok = DecodeDds(p, size, out);
  } else if (size >= 8 && p[0] == 0x89 && std::memcmp(p + 1, "PNG", 3) == 0) {
    ok = DecodePng(p, size, out);
  } else if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
    ok = DecodeJpeg(p, size, out);
  } else {
    ok = DecodeTga(p, size, out);  // the one format without a signature
  }
  // A decoder may fail after writing some pixels; the caller then gets an empty picture instead.
  if (!ok) *out = Image{};
  return ok;
}

namespace {

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// fx and fy are clamped into the picture, and at the last column or row the neighbour is the pixel
// itself. Channels blend one by one: 10 and 20 at tx = 0.25 give 12.5, and the added 0.5 makes
// that 13.
uint32_t Bilinear(const Image& image, float fx, float fy) {
  float maxX = static_cast<float>(image.width - 1), maxY = static_cast<float>(image.height - 1);
  fx = fx < 0.0f ? 0.0f : (fx > maxX ? maxX : fx);
  fy = fy < 0.0f ? 0.0f : (fy > maxY ? maxY : fy);
  uint32_t x0 = static_cast<uint32_t>(fx), y0 = static_cast<uint32_t>(fy);
  uint32_t x1 = x0 + 1 < image.width ? x0 + 1 : x0, y1 = y0 + 1 < image.height ? y0 + 1 : y0;
  float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  const uint32_t* px = image.pixels.data();
  uint32_t c00 = px[y0 * image.width + x0], c10 = px[y0 * image.width + x1];
  uint32_t c01 = px[y1 * image.width + x0], c11 = px[y1 * image.width + x1];
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float top = static_cast<float>(Channel(c00, shift)) * (1.0f - tx) + static_cast<float>(Channel(c10, shift)) * tx;
    float bottom = static_cast<float>(Channel(c01, shift)) * (1.0f - tx) + static_cast<float>(Channel(c11, shift)) * tx;
    float v = top * (1.0f - ty) + bottom * ty + 0.5f;
    out |= (v >= 255.0f ? 255u : static_cast<uint32_t>(v)) << shift;
  }
  return out;
}

// The next smaller mip level: each pixel the average of the 2 by 2 block
// above it (linear), or its top-left pixel (point).
Image HalveImage(const Image& image, TextureFilter filter) {
  Image out;
  // An odd side rounds down, so a width of 5 gives 2 and the last column is not read. A side of 1
  // stays 1, and its pixel stands in for the missing neighbour.
  out.width = image.width > 1 ? image.width / 2 : 1;
  out.height = image.height > 1 ? image.height / 2 : 1;
  out.hasAlpha = image.hasAlpha;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      uint32_t sx = x * 2, sy = y * 2;
      uint32_t sx1 = sx + 1 < image.width ? sx + 1 : sx, sy1 = sy + 1 < image.height ? sy + 1 : sy;
      const uint32_t* px = image.pixels.data();
      uint32_t c[4] = {px[sy * image.width + sx], px[sy * image.width + sx1], px[sy1 * image.width + sx],
                       px[sy1 * image.width + sx1]};
      uint32_t value = c[0];
      if (filter != kFilterPoint && filter != kFilterNone) {
        value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          uint32_t sum = Channel(c[0], shift) + Channel(c[1], shift) + Channel(c[2], shift) + Channel(c[3], shift);
          value |= ((sum + 2) / 4) << shift;
        }
      }
      out.pixels[static_cast<size_t>(y) * out.width + x] = value;
    }
  }
  return out;
}

void ApplyColorKey(Image* image, uint32_t key) {
  if (key == 0) return;
  for (uint32_t& p : image->pixels) {
    if (p == key) p = 0;
  }
}

uint32_t FullChainLength(uint32_t width, uint32_t height) {
  uint32_t side = width > height ? width : height;
  // Sides halve and round down until 1, which takes as many levels as the longer side has bits:
  // 256 by 64 gives 9, 5 by 5 gives 3.
  return static_cast<uint32_t>(std::bit_width(side));
}

}  // namespace

Image ResizeImage(const Image& image, uint32_t width, uint32_t height, TextureFilter filter) {
  if (width == image.width && height == image.height) return image;
  Image out;
  out.width = width;
  out.height = height;
  out.hasAlpha = image.hasAlpha;
  out.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t value;
      if (filter == kFilterPoint || filter == kFilterNone) {
        // Picks the source pixel under the centre of the target pixel, in whole numbers: from 4
        // wide to 2, x = 0 and 1 read columns 1 and 3.
        uint64_t sx = (2ull * x + 1) * image.width / (2ull * width);
        uint64_t sy = (2ull * y + 1) * image.height / (2ull * height);
        value = image.pixels[sy * image.width + sx];
      } else {
        float fx = (static_cast<float>(x) + 0.5f) * static_cast<float>(image.width) / static_cast<float>(width) - 0.5f;
        float fy =
            (static_cast<float>(y) + 0.5f) * static_cast<float>(image.height) / static_cast<float>(height) - 0.5f;
        value = Bilinear(image, fx, fy);
      }
      out.pixels[static_cast<size_t>(y) * width + x] = value;
    }
  }
  return out;
}

Texture* CreateTextureFromFileInMemoryEx(Device* device, const void* data, size_t size,
                                         const TextureLoadParams& params) {
  Image image;
  if (!device || !DecodeImage(data, size, &image)) return nullptr;
  // Keyed before resizing, because linear filtering mixes colours and an exact comparison would
  // then miss pixels along the edges.
  ApplyColorKey(&image, params.colorKey);
  uint32_t width = params.width ? params.width : image.width;
  uint32_t height = params.height ? params.height : image.height;
  if (width > kMaxImageSide || height > kMaxImageSide) return nullptr;
  image = ResizeImage(image, width, height, params.filter);
  Format format = params.format;
  if (format == kFormatUnknown) format = image.hasAlpha ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
  uint32_t levels = FullChainLength(width, height);
  if (params.mipLevels != 0 && params.mipLevels < levels) levels = params.mipLevels;
  Texture* texture = device->CreateTexture(width, height, levels, format);
  if (!texture) return nullptr;
  for (uint32_t level = 0; level < texture->LevelCount(); ++level) {
    if (level > 0) image = HalveImage(image, params.mipFilter);
    // WriteLevel gets a bare pointer, so the sizes must agree first. Each smaller level is halved
    // from the one before, which is why they run in order.
    if (image.width != texture->Width(level) || image.height != texture->Height(level) ||
        !texture->WriteLevel(level, image.pixels.data())) {
      delete texture;
      return nullptr;
    }
  }
  texture->PreLoad();
  return texture;
}

Texture* CreateTextureFromFileEx(Device* device, const char* path, const TextureLoadParams& params) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, &bytes)) return nullptr;
  return CreateTextureFromFileInMemoryEx(device, bytes.data(), bytes.size(), params);
}

Texture* CreateTextureFromFile(Device* device, const char* path) {
  return CreateTextureFromFileEx(device, path, TextureLoadParams{});
}

bool LoadCubeFaceFromFileInMemory(CubeTexture* cube, CubeFace face, uint32_t level, const void* data, size_t size,
                                  TextureFilter filter, uint32_t colorKey) {
  Image image;
  if (!cube || level >= cube->LevelCount() || !DecodeImage(data, size, &image)) return false;
  ApplyColorKey(&image, colorKey);
  uint32_t edge = cube->Edge(level);
  // A picture that is not square is stretched to the face.
  image = ResizeImage(image, edge, edge, filter);
  return cube->WriteFace(face, level, image.pixels.data());
}

}  // namespace plat
