// Pictures and textures from files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/video.h"

namespace plat {

// A texture from a picture file with the loader's defaults: its own size,
// a full mip chain, no colour key. Null when the file cannot be read.
Texture* CreateTextureFromFile(Device* device, const char* path);

// Decodes a picture file held in memory (BMP, TGA, DDS, PNG, JPEG) into one
// level of one face of a cube texture, resampled to the face's size with
// point filtering and no colour key. False when the data is not a picture.
bool LoadCubeFaceFromFileInMemory(CubeTexture* cube, CubeFace face, uint32_t level,
                                  const void* data, size_t size);

}  // namespace plat
