// Stand-in for the picture loaders until they land: no picture loads.
#include "platform/image.h"

namespace plat {

Texture* CreateTextureFromFile(Device*, const char*) { return nullptr; }

}  // namespace plat
