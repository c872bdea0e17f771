// Pictures and textures from files.
#pragma once

namespace plat {

class Device;
class Texture;

// A texture from a picture file with the loader's defaults: its own size,
// a full mip chain, no colour key. Null when the file cannot be read.
Texture* CreateTextureFromFile(Device* device, const char* path);

}  // namespace plat
