// Pictures from files and memory into textures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/video.h"

namespace plat {

// Decodes a picture file held in memory (BMP, TGA, DDS, PNG, JPEG) into one
// level of one face of a cube texture, resampled to the face's size with
// point filtering and no colour key. False when the data is not a picture.
bool LoadCubeFaceFromFileInMemory(CubeTexture* cube, CubeFace face, uint32_t level,
                                  const void* data, size_t size);

}  // namespace plat
