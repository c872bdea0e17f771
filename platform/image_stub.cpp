// Stand-in for the picture loaders until they land: no picture loads.
#include "platform/image.h"

namespace plat {

Texture* CreateTextureFromFile(Device*, const char*) { return nullptr; }

bool LoadCubeFaceFromFileInMemory(CubeTexture*, CubeFace, uint32_t, const void*, size_t) { return false; }

}  // namespace plat
