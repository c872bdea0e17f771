// Stand-in for the texture cache until it lands: no picture loads.
#include "engine/graphics/texture_cache.h"

TextureCache* gTextureCache = nullptr;

plat::Texture* TextureCache::GetCachedTexture(const char*) { return nullptr; }
int TextureCache::ReleaseCachedTexture(const char*) { return -1; }
