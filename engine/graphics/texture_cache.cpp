/*
 * Keeps pictures in two parallel arrays, slot i pairing an owned copy of a name with the texture
 * loaded for it. Both loading calls run through Fetch, which looks the name up first, so the
 * choice between archive and loose file matters only when a name is first loaded. A slot is free
 * when its texture is null, even if it still carries a name. Callers borrow the pointers, which a
 * release leaves dangling.
 */
#include "engine/graphics/texture_cache.h"

#include <cstring>

#include "engine/graphics/device.h"
#include "engine/resources/archives.h"
#include "platform/image.h"
#include "platform/video.h"

TextureCache* gTextureCache = nullptr;

namespace {

char* CopyName(const char* name) {
  size_t length = std::strlen(name);
  char* copy = new char[length + 1];
  std::memcpy(copy, name, length + 1);
  return copy;
}

}  // namespace

TextureCache::TextureCache() {
  for (int i = 0; i < kTextureCacheSlots; ++i) {
    names[i] = nullptr;
    textures[i] = nullptr;
  }
}

TextureCache::~TextureCache() {
  ReleaseAllCachedTextures();
  // The names of slots whose load failed go with the cache.
  for (char*& name : names) {
    delete[] name;
    name = nullptr;
  }
}

int TextureCache::FindCachedTexture(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < kTextureCacheSlots; ++i) {
    if (names[i] && std::strcmp(names[i], name) == 0) return i;
  }
  return -1;
}

plat::Texture* TextureCache::Fetch(const char* name, bool fromArchive) {
  if (!name) return nullptr;
  int slot = FindCachedTexture(name);
  // A name whose load failed returns null from here without another attempt.
  if (slot >= 0) return textures[slot];
  // The slot is found before anything is loaded, so a full cache creates no texture it could not
  // own.
  for (slot = 0; slot < kTextureCacheSlots && textures[slot]; ++slot) {
  }
  if (slot == kTextureCacheSlots) return nullptr;

  plat::Texture* texture = nullptr;
  // Without a device the name is still stored with a null texture, so the device must exist before
  // the first request.
  if (gDevice) {
    const DirectoryEntry* entry = fromArchive ? FindTextureEntry(name) : nullptr;
    if (entry) {
      texture = plat::CreateTextureFromFileInMemoryEx(gDevice, entry->data, entry->size, plat::kKeyedTextureParams);
    } else {
      texture = plat::CreateTextureFromFileEx(gDevice, name, plat::kKeyedTextureParams);
    }
  }
  textures[slot] = texture;
  delete[] names[slot];  // a slot whose load failed is taken over
  names[slot] = CopyName(name);
  return texture;
}

plat::Texture* TextureCache::GetCachedTexture(const char* name) { return Fetch(name, true); }

plat::Texture* TextureCache::LoadTextureFile(const char* name) { return Fetch(name, false); }

int TextureCache::ReleaseCachedTexture(const char* name) {
  int slot = FindCachedTexture(name);
  if (slot < 0) return -1;
  if (textures[slot]) {
    delete textures[slot];
    textures[slot] = nullptr;
    delete[] names[slot];
    names[slot] = nullptr;
  }
  return slot;
}

void TextureCache::ReleaseAllCachedTextures() {
  for (int i = 0; i < kTextureCacheSlots; ++i) {
    if (!textures[i]) continue;
    delete textures[i];
    textures[i] = nullptr;
    delete[] names[i];
    names[i] = nullptr;
  }
}

void TextureCache::BindCachedTexture(const char* name) {
  if (FindCachedTexture(name) < 0) LoadTextureFile(name);
  // Looked up again because a failed load still has a slot: null is then set on stage 0.
  int slot = FindCachedTexture(name);
  if (slot >= 0 && gDevice) gDevice->SetTexture(0, textures[slot]);
}
