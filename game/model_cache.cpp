#include "game/model_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/device.h"
#include "engine/resources/archives.h"
#include "engine/resources/pack_stream.h"
#include "engine/system/error_hook.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "game/actor.h"
#include "platform/image.h"
#include "platform/mesh.h"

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

namespace {

template <typename Holder>
void StoreModel(const ModelData& m, Holder* h) {
  h->mesh = m.mesh;
  h->adjacency = m.adjacency;
  h->materialCount = m.materialCount;
  h->textures = m.textures;
  h->materials = m.materials;
  h->sphereCenter = m.sphereCenter;
  h->sphereRadius = m.sphereRadius;
  h->boxMax = m.boxMax;
  h->boxMin = m.boxMin;
}

template <typename Holder>
ModelData TakeModel(const Holder* h) {
  ModelData m;
  m.mesh = h->mesh;
  m.adjacency = h->adjacency;
  m.materialCount = h->materialCount;
  m.textures = h->textures;
  m.materials = h->materials;
  return m;
}

}  // namespace

void ReleaseModel(const ModelData& m) {
  if (m.textures != nullptr) {
    for (uint32_t i = 0; i < m.materialCount; ++i) delete m.textures[i];
  }
  delete[] m.textures;
  delete[] m.materials;
  delete m.adjacency;
  delete m.mesh;
}

namespace {

// A model texture is a loose file: the directory followed by the texture's
// own file name, or the name as stored when there is no directory. A name or
// path longer than its limit (terminator included) loads nothing.
plat::Texture* LoadMaterialTexture(const std::string& name, const char* directory, size_t nameLimit, size_t pathLimit) {
  if (name.empty()) return nullptr;
  char path[kMaxModelPath];
  if (pathLimit > sizeof(path)) pathLimit = sizeof(path);
  if (directory != nullptr) {
    char fileName[kMaxModelPath];
    if (nameLimit > sizeof(fileName)) nameLimit = sizeof(fileName);
    if (!ExtractFileName(name.c_str(), fileName, nameLimit) || fileName[0] == '\0') return nullptr;
    if (std::snprintf(path, pathLimit, "%s%s", directory, fileName) >= static_cast<int>(pathLimit)) {
      return nullptr;
    }
  } else if (std::snprintf(path, pathLimit, "%s", name.c_str()) >= static_cast<int>(pathLimit)) {
    return nullptr;
  }
  return plat::CreateTextureFromFile(gDevice, path);
}

}  // namespace

namespace {

// Reads a model's mesh and materials through `load` and completes the record:
// textures, bounds and the mesh in the drawing format.
template <typename LoadMesh>
int FinishModel(LoadMesh load, const char* directory, ModelData* out, size_t nameLimit, size_t pathLimit) {
  *out = ModelData{};
  std::vector<plat::MeshMaterial> meshMaterials;
  auto* adjacency = new std::vector<uint32_t>;
  uint32_t materialCount = 0;
  plat::Mesh* mesh = nullptr;
  const bool loaded = load(adjacency, &meshMaterials, &materialCount, &mesh) && mesh != nullptr;
  if (!loaded) {
    delete mesh;
    delete adjacency;
    return 0;
  }
  materialCount = static_cast<uint32_t>(meshMaterials.size());

  out->mesh = mesh;
  out->adjacency = adjacency;
  out->materialCount = materialCount;
  out->textures = new plat::Texture*[materialCount]();
  out->materials = new plat::Material[materialCount];
  for (uint32_t i = 0; i < materialCount; ++i) {
    out->materials[i] = meshMaterials[i].matD3D;
    out->textures[i] = LoadMaterialTexture(meshMaterials[i].textureFilename, directory, nameLimit, pathLimit);
  }

  // Bounds over the vertices as loaded, before any change of format.
  plat::ComputeBoundingSphere(mesh->Vertices(), mesh->GetNumVertices(), mesh->GetFVF(), &out->sphereCenter,
                              &out->sphereRadius);
  plat::ComputeBoundingBox(mesh->Vertices(), mesh->GetNumVertices(), mesh->GetFVF(), &out->boxMin, &out->boxMax);

  if (mesh->GetFVF() != plat::kMeshFvfPositionNormalTex1) {
    if (plat::Mesh* clone = mesh->CloneMeshFVF(plat::kMeshManaged, plat::kMeshFvfPositionNormalTex1)) {
      delete mesh;
      out->mesh = clone;
      plat::ComputeNormals(clone);
    }
  }
  return 1;
}

}  // namespace

int LoadModel(const char* file, const char* directory, ModelData* out, size_t nameLimit, size_t pathLimit) {
  auto load = [file](std::vector<uint32_t>* adjacency, std::vector<plat::MeshMaterial>* materials,
                     uint32_t* materialCount, plat::Mesh** mesh) {
    const plat::XDataObject* object = OpenModelXFile(file);
    const bool ok = object != nullptr && plat::LoadMeshFromXof(object, plat::kMeshManaged, gDevice, adjacency,
                                                               materials, materialCount, mesh) >= 0;
    CloseModelXFile();
    return ok;
  };
  return FinishModel(load, directory, out, nameLimit, pathLimit);
}

int LoadLooseModel(const char* path, const char* directory, ModelData* out, size_t nameLimit, size_t pathLimit) {
  auto load = [path](std::vector<uint32_t>* adjacency, std::vector<plat::MeshMaterial>* materials,
                     uint32_t* materialCount, plat::Mesh** mesh) {
    return plat::LoadMeshFromX(path, plat::kMeshManaged, gDevice, adjacency, materials, materialCount, mesh) >= 0;
  };
  return FinishModel(load, directory, out, nameLimit, pathLimit);
}

namespace {

// The models whose failure has been said since the archives were mounted.
std::vector<std::string> gModelFailuresSaid;
bool gNoModelArchiveSaid = false;

// Why a packed model did not load, in one line naming the model and the
// pack; once for each model, however often it is asked for.
void ReportModelNotLoaded(const char* file) {
  const std::string name = file;
  if (std::find(gModelFailuresSaid.begin(), gModelFailuresSaid.end(), name) != gModelFailuresSaid.end()) return;
  gModelFailuresSaid.push_back(name);
  const std::string pack = gPackStream != nullptr ? gPackStream->Name() : std::string("KORVAND.DAT");
  char key[8];
  MakeEntryKey(file, key);
  const std::string keyText(key, strnlen(key, sizeof key));
  std::string line;
  if (gModelDirectory.count == 0) {
    // The pack's own line at start-up said why; one line for all models.
    if (gNoModelArchiveSaid) return;
    gNoModelArchiveSaid = true;
    line = name + " and every other model cannot be loaded: " + pack + " gave no model archive";
  } else if (FindModelEntry(file) == nullptr) {
    line = name + " could not be loaded: the model archive of " + pack + " holds no " + keyText;
  } else {
    line = name + " could not be loaded: " + keyText + " in the model archive of " + pack + " holds no mesh that loads";
  }
  ReportError(line.c_str(), -1);
}

}  // namespace

void ForgetModelFailures() {
  gModelFailuresSaid.clear();
  gNoModelArchiveSaid = false;
}

int LoadModelCacheEntry(ModelCacheEntry* e) {
  ModelData m;
  if (!LoadModel(e->file, e->directory, &m)) return 0;
  StoreModel(m, e);
  return 1;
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
    e.capacity = list[row].capacity;
    e.directory = list[row].directory;
    e.file = list[row].file;
    if (!LoadModelCacheEntry(&e)) {
      e.mesh = nullptr;
      ReportModelNotLoaded(e.file);
    }
  }
}

void ReleaseModelCache() {
  for (ModelCacheEntry& e : gModelCache) {
    if (e.mesh != nullptr) ReleaseModel(TakeModel(&e));
    e = ModelCacheEntry{};
  }
  gModelsLoaded = 0;
}

int LoadPrivateModel(const char* file, Actor* a) {
  ModelData m;
  if (!LoadModel(file, a->type->modelDirectory, &m)) {
    ReportModelNotLoaded(file);
    return 0;
  }
  StoreModel(m, a);
  return 1;
}

void ReleasePrivateModel(Actor* a) {
  ReleaseModel(TakeModel(a));
  a->mesh = nullptr;
  a->adjacency = nullptr;
  a->textures = nullptr;
  a->materials = nullptr;
  a->materialCount = 0;
}

// ---- Drawing ----------------------------------------------------------------

plat::Material gDrawModeMaterials[6];

namespace {

plat::Material MakeMaterial(plat::ColorValue diffuse, plat::ColorValue ambient, plat::ColorValue specular,
                            float power) {
  plat::Material m;
  m.diffuse = diffuse;
  m.ambient = ambient;
  m.specular = specular;
  m.power = power;
  return m;
}

constexpr RenderStateMask kActorStates = kMaskSrcBlend | kMaskDestBlend | kMaskAlphaBlendEnable;

void SetBlending(bool on, uint32_t src, uint32_t dest) {
  gDevice->SetRenderState(plat::kRsAlphaBlendEnable, on ? 1u : 0u);
  if (on) {
    gDevice->SetRenderState(plat::kRsSrcBlend, src);
    gDevice->SetRenderState(plat::kRsDestBlend, dest);
  }
}

// During the afterimage every actor but the fighter adds its colour to the
// picture kept from the frames before.
bool DrawsAsAfterimage(const Actor* a) { return gSkipColorClear != 0 && a->type->category != kCategoryPlayerShip; }

// The subset's own texture, or the sky cube for a reflective actor while the
// setting is on.
void BindSubsetTexture(const Actor* a, uint32_t subset) {
  if ((a->flags & kFlagEnvironmentMapped) && gEnvironmentMapping) {
    gDevice->SetTexture(0, gEnvCubeTexture);
  } else {
    gDevice->SetTexture(0, a->textures ? a->textures[subset] : nullptr);
  }
}

void SetSubsetStates(const Actor* a, int mode, uint32_t subset) {
  switch (mode) {
    case kDrawWreck:
    case kDrawShadow:
    case kDrawDebris:
      SetBlending(false, 0, 0);
      gDevice->SetMaterial(gDrawModeMaterials[mode]);
      gDevice->SetTexture(0, nullptr);
      return;
    case kDrawHitFlash:
    case kDrawLowHpBlink:
      if (DrawsAsAfterimage(a)) {
        SetBlending(true, plat::kBlendSrcColor, plat::kBlendDestColor);
      } else {
        SetBlending(false, 0, 0);
      }
      gDevice->SetMaterial(gDrawModeMaterials[mode]);
      BindSubsetTexture(a, subset);
      return;
    default:
      if (DrawsAsAfterimage(a)) {
        SetBlending(true, plat::kBlendSrcColor, plat::kBlendDestColor);
      } else if (a->flags & kFlagAdditive) {
        SetBlending(true, plat::kBlendSrcAlpha, plat::kBlendOne);
      } else {
        SetBlending(false, 0, 0);
      }
      gDevice->SetMaterial(a->materials[subset]);
      BindSubsetTexture(a, subset);
      return;
  }
}

void DrawActor(Actor* a) {
  gDevice->SetTransform(plat::kTransformWorld, a->world);
  const bool reflective = (a->flags & kFlagEnvironmentMapped) != 0;
  if (reflective) EnableEnvironmentMap();
  for (uint32_t j = 0; j < a->materialCount; ++j) {
    const int mode = ChooseDrawMode(a);
    a->drawMode = mode;
    SetSubsetStates(a, mode, j);
    a->mesh->DrawSubset(gDevice, j);
  }
  if (reflective) DisableEnvironmentMap();
}

}  // namespace

void SetDrawModeMaterials() {
  gDrawModeMaterials[kDrawWreck] = MakeMaterial({0.05f, 0, 0, 0}, {0, 0, 0, 0}, {0.05f, 0, 0, 0}, 0.0f);
  gDrawModeMaterials[kDrawShadow] = MakeMaterial({0, 0, 0, 0}, {0.01f, 0.01f, 0.01f, 0}, {0, 0, 0, 0}, 1.0f);
  gDrawModeMaterials[kDrawDebris] = MakeMaterial({0.8f, 0.8f, 0.8f, 0}, {0.1f, 0.1f, 0.1f, 0}, {1, 1, 1, 0}, 300.0f);
  gDrawModeMaterials[kDrawHitFlash] = MakeMaterial({1, 0.2f, 0.1f, 0}, {1, 0.2f, 0.1f, 0}, {1, 1, 1, 0}, 10000.0f);
  gDrawModeMaterials[kDrawLowHpBlink] = MakeMaterial({1, 0.1f, 0, 0}, {1, 0.1f, 0, 0}, {1, 0.1f, 0, 0}, 10000.0f);
}

int ChooseDrawMode(const Actor* a) {
  const ActorType* type = a->type;
  if (a->drawModeSource != nullptr && !(a->flags & kFlagIgnoreDrawModeSource) && a->drawModeSource->drawMode >= 0 &&
      a->drawModeSource->drawMode <= kDrawLowHpBlink) {
    return a->drawModeSource->drawMode;
  }
  if (a->flags & kFlagNoDamageTint) return kDrawOwn;
  if (type->category == kCategoryEnemy && a->hitPoints == 0 && !(a->flags & kFlagKeepColorsWhenDestroyed)) {
    return kDrawWreck;
  }
  if (type->category == kCategoryShadow) return kDrawShadow;
  if (type->category == kCategoryDebris) return kDrawDebris;
  // The flash is left out on every (n+1)-th frame, n logic frames per drawn
  // frame, so that it flickers.
  const int flashPeriod = static_cast<int>(DrawingFrameDivisor()) + 1;
  if (a->hitPoints > 0 && a->flashTimer > 0 && a->age % flashPeriod != 0) return kDrawHitFlash;
  // The lower the hit points, the longer the blinking part of each 90-frame
  // cycle; the random draw is made only when the rest holds.
  const float full = static_cast<float>(type->hitPoints);
  if (a->hitPoints >= 0 && a->hitPoints < type->hitPoints / 2 &&
      a->age % 90 < static_cast<int>(full / static_cast<float>(a->hitPoints + 1) * 30.0f) &&
      NextEffectRandom() % 3 == 0) {
    return kDrawLowHpBlink;
  }
  if (a->hitPoints == -1 && a->flashTimer > 0 &&
      a->age % 90 < static_cast<int>(full / static_cast<float>(a->flashTimer + 1) * 30.0f) &&
      NextEffectRandom() % 3 == 0) {
    return kDrawLowHpBlink;
  }
  return kDrawOwn;
}

void DrawActors() {
  PushRenderStates(&kActorStates);
  for (Actor& a : gActors) {
    if (a.state == kActorLive && a.mesh != nullptr && !(a.flags & kFlagHidden)) DrawActor(&a);
  }
  PopRenderStates(&kActorStates);
}
