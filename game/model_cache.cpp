#include "game/model_cache.h"

#include <cstring>

#include "game/actor.h"

const ModelPreloadEntry gModelPreloadList[] = {
    {"model\\", "model\\myship.x", 2},    {"model\\", "model\\myship2.x", 2},   {"model\\", "model\\myship3.x", 2},
    {"model\\", "model\\ebomb.x", 16},    {"model\\", "model\\jtama.x", 80},    {"model\\", "model\\zako1.x", 30},
    {"model\\", "model\\zako2.x", 30},    {"model\\", "model\\zako3.x", 20},    {"model\\", "model\\zako3_2.x", 20},
    {"model\\", "model\\zako4.x", 10},    {"model\\", "model\\hzako1.x", 30},   {"model\\", "model\\bzako1.x", 30},
    {"model\\", "model\\bzako1c.x", 30},  {"model\\", "model\\heli1.x", 30},    {"model\\", "model\\heli2.x", 30},
    {"model\\", "model\\tank2.x", 30},    {"model\\", "model\\tank2H.x", 30},   {"model\\", "model\\snake_h.x", 12},
    {"model\\", "model\\snake_b.x", 144}, {"model\\", "model\\snake_t.x", 12},  {"model\\", "model\\mboss1.x", 2},
    {"model\\", "model\\mboss2.x", 2},    {"model\\", "model\\senkan1.x", 2},   {"model\\", "model\\senkanH.x", 6},
    {"model\\", "model\\senkanH2.x", 2},  {"model\\", "model\\boss1.x", 2},     {"model\\", "model\\boss2_h.x", 2},
    {"model\\", "model\\boss2_b.x", 40},  {"model\\", "model\\boss2_t.x", 2},   {"model\\", "model\\boss3.x", 2},
    {"model\\", "model\\missile1.x", 30}, {"model\\", "model\\missile2.x", 30}, {"model\\", "model\\missile3.x", 30},
    {"model\\", "model\\tama.x", 200},    {"model\\", "model\\tama2.x", 200},   {"model\\", "model\\hahen1.x", 300},
    {"model\\", "model\\hahen2.x", 300},  {"model\\", "model\\item.x", 8},      {"model\\", "model\\laser.x", 6},
    {"model\\", "model\\iwa.x", 60},      {nullptr, nullptr, 0},
};

ModelCacheEntry gModelCache[kModelCacheSize];
int32_t gModelsLoaded = 0;

void AttachSharedModel(const char* file, Actor* a) {
  bool seenMatch = false;
  for (ModelCacheEntry& e : gModelCache) {
    if (e.file == nullptr) return;
    if (std::strcmp(e.file, file) != 0) {
      // Entries of one file follow each other.
      if (seenMatch) return;
      continue;
    }
    seenMatch = true;
    // A row whose model failed to load lends nothing.
    if (e.mesh == nullptr || e.useCount >= e.capacity) continue;
    a->mesh = e.mesh;
    a->adjacency = e.adjacency;
    a->materialCount = e.materialCount;
    a->textures = e.textures;
    a->materials = e.materials;
    a->sphereCenter = e.sphereCenter;
    a->sphereRadius = e.sphereRadius;
    a->boxMax = e.boxMax;
    a->boxMin = e.boxMin;
    e.useCount += 1;
    a->cacheUseCount = &e.useCount;
    return;
  }
}

void ResetModelCacheUseCounts() {
  for (ModelCacheEntry& e : gModelCache) e.useCount = 0;
}

// A row that fails to load keeps its file with no mesh, so it lends nothing,
// and loading goes on with the next row: one bad model file must not take
// every later model (and perhaps the fighter) with it.
void LoadModelCache(const ModelPreloadEntry* list) {
  for (ModelCacheEntry& e : gModelCache) {
    e.useCount = 0;
    e.capacity = 0;
    e.directory = nullptr;
    e.file = nullptr;
    e.mesh = nullptr;
  }
  for (int row = 0; row < kModelCacheSize && list[row].file != nullptr; ++row) {
    ModelCacheEntry& e = gModelCache[row];
    e.useCount = 0;
    e.capacity = list[row].capacity;
    e.directory = list[row].directory;
    e.file = list[row].file;
    if (!LoadModelCacheEntry(&e)) e.mesh = nullptr;
  }
}

// Model loading comes with the mesh layer; until then no model loads.
int LoadModelCacheEntry(ModelCacheEntry* e) { return 0; }
int LoadPrivateModel(const char* file, Actor* a) { return 0; }
void ReleasePrivateModel(Actor* a) { a->mesh = nullptr; }
void ReleaseModelCache() {
  for (ModelCacheEntry& e : gModelCache) e = ModelCacheEntry{};
  gModelsLoaded = 0;
}
void SetDrawModeMaterials() {}
