// The texture cache: one texture per picture name, loaded on first request
// (from the texture archive when it holds the name, else from the loose file
// of that name) and shared by every later request of the same name. Names
// match exactly, case included. Every picture is loaded at its own size with
// a full mip chain, in A8R8G8B8, with opaque black keyed out.
#pragma once

namespace plat {
class Texture;
}

constexpr int kTextureCacheSlots = 128;

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The first slot holding this name, else -1.
  int FindCachedTexture(const char* name) const;
  // The texture of the name, loaded when the name has no slot yet. A name
  // whose load failed keeps its slot (and NULL) until another name takes the
  // slot over. NULL when the picture cannot be loaded or no slot is free.
  // The cache keeps ownership.
  plat::Texture* GetCachedTexture(const char* name);
  // -1 when the name is not cached; else its slot, whose texture (if any)
  // is released together with its name.
  int ReleaseCachedTexture(const char* name);
  // Releases every slot that holds a texture; slots without one keep their name.
  void ReleaseAllCachedTextures();
  // As GetCachedTexture, but a new texture always comes from the loose file.
  plat::Texture* LoadTextureFile(const char* name);
  // Sets the name's texture on stage 0, loading it from the loose file when
  // the name is not cached; binds nothing when the name gets no slot.
  void BindCachedTexture(const char* name);

  char* names[kTextureCacheSlots];
  plat::Texture* textures[kTextureCacheSlots];

 private:
  plat::Texture* Fetch(const char* name, bool fromArchive);
};

extern TextureCache* gTextureCache;
