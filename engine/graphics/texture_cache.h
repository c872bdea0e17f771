// The texture cache: one texture per picture name, loaded on first request.
#pragma once

namespace plat {
class Texture;
}

class TextureCache {
 public:
  plat::Texture* GetCachedTexture(const char* name);
  int ReleaseCachedTexture(const char* name);
};

extern TextureCache* gTextureCache;
