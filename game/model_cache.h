// The model cache: every model that actors share is loaded once when play is
// first entered; each entry lends its mesh to at most `capacity` actors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/model_list.h"
#include "platform/maths.h"

namespace plat {
class Mesh;
class Texture;
struct Material;
}  // namespace plat

struct Actor;

// Longest model or texture path the loaders build, terminator included.
constexpr size_t kMaxModelPath = 260;

// What a model load gives, whether it goes to a cache entry, an actor or a
// front-end preview.
struct ModelData {
  plat::Mesh* mesh = nullptr;
  std::vector<uint32_t>* adjacency = nullptr;
  uint32_t materialCount = 0;
  plat::Texture** textures = nullptr;
  plat::Material* materials = nullptr;
  Vec3 sphereCenter;
  float sphereRadius = 0.0f;
  Vec3 boxMax;
  Vec3 boxMin;
};

// Loads the packed model `file` with its materials, the textures of its
// materials from `directory` (a texture whose file name or whole path does
// not fit nameLimit or pathLimit, terminator included, stays null) and the
// bounds of its vertices as loaded; a mesh of another vertex format is cloned
// to position, normal and one texture set with computed normals. 1 when
// loaded; 0 leaves *out empty.
int LoadModel(const char* file, const char* directory, ModelData* out, size_t nameLimit = kMaxModelPath,
              size_t pathLimit = kMaxModelPath);
// The same for a loose .X file (a game file name) outside the archives.
int LoadLooseModel(const char* path, const char* directory, ModelData* out, size_t nameLimit = kMaxModelPath,
                   size_t pathLimit = kMaxModelPath);
void ReleaseModel(const ModelData& m);

struct ModelCacheEntry {
  int32_t useCount;
  int32_t capacity;
  const char* directory;
  const char* file;  // null marks the end of the loaded entries
  plat::Mesh* mesh;
  std::vector<uint32_t>* adjacency;
  uint32_t materialCount;
  plat::Texture** textures;
  plat::Material* materials;
  Vec3 sphereCenter;
  float sphereRadius;
  Vec3 boxMax;
  Vec3 boxMin;
};

constexpr int kModelCacheSize = 64;

extern ModelCacheEntry gModelCache[kModelCacheSize];
extern int32_t gModelsLoaded;

// A row whose model does not load lends nothing; the model is named in one
// line, with the pack and why, once until ForgetModelFailures.
void LoadModelCache(const ModelPreloadEntry* list);
// Forgets which models have been said not to load (the archives were
// mounted anew).
void ForgetModelFailures();
void ReleaseModelCache();
int LoadModelCacheEntry(ModelCacheEntry* e);
// Lends the actor a use of the first entry of that file with a use free;
// none leaves the actor's mesh null.
void AttachSharedModel(const char* file, Actor* a);
// A model that does not load is said as the cache says it.
int LoadPrivateModel(const char* file, Actor* a);
// Releases a model the actor loaded for itself.
void ReleasePrivateModel(Actor* a);
void ResetModelCacheUseCounts();
// Sets the five fixed materials of the wreck, shadow, debris, hit-flash and
// low-hit-point modes.
void SetDrawModeMaterials();

// The fixed materials of the draw modes, by mode (the own mode's is unused).
extern plat::Material gDrawModeMaterials[6];

// The draw mode of the actor's next subset (the first rule that applies);
// may take one value from the effect stream, never from the counted one.
int ChooseDrawMode(const Actor* a);
// Draws every live, visible actor that has a mesh, in slot order.
void DrawActors();
