// Stand-in for the picture decoders until the image module lands: no picture
// is recognised.
#include "platform/image.h"

namespace plat {

bool LoadCubeFaceFromFileInMemory(CubeTexture*, CubeFace, uint32_t, const void*, size_t) { return false; }

}  // namespace plat
