// The texture cache.
#pragma once

namespace plat {
class Texture;
}

class TextureCache {
 public:
  plat::Texture* GetCachedTexture(const char* name);
};

extern TextureCache* gTextureCache;
