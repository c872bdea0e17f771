// Billboards: a fixed pool of 2048 animated, textured quads in the 3D world
// (fire, smoke, sparks, glows, contrails), turned each frame to face the
// camera, to stand upright, to face a direction, or by a matrix. Drawing culls
// those far outside the screen, sorts the rest far to near and, at effect
// levels of 1 and above, draws every other one, alternating between passes.
//
// Beside the list: 400 particle sets of 200 billboard handles each, and 400
// bomb lights, pools the effects take their bookkeeping from.
#pragma once

#include <cstdint>

#include "engine/graphics/sprites.h"
#include "engine/graphics/vertices.h"
#include "platform/maths.h"

namespace plat {
class Texture;
}

enum BillboardFlags : int32_t {
  kBillboardOffScreen = 1,     // set and cleared by the culling
  kBillboardWorldCorners = 2,  // draw the four explicit corners as world positions
};

enum BillboardOrientation : int32_t {
  kBillboardFaceCamera = 0,
  kBillboardUpright = 1,  // faces the camera but keeps the world's up axis
  kBillboardFaceDirection = 2,
  kBillboardMatrix = 3,
};

constexpr int kBillboardCapacity = 2048;

struct Billboard {
  int32_t state = kAnimFree;
  int32_t flags = 0;
  plat::Texture* texture = nullptr;
  int32_t filter = 2;
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  int32_t destBlend = 6;
  Vec3 position{0.0f, 0.0f, 0.0f};
  Vec3 direction{0.0f, 0.0f, -1.0f};  // facing of kBillboardFaceDirection
  int32_t orientation = kBillboardFaceCamera;
  const Matrix* orientationMatrix = nullptr;  // used whatever the mode when set
  float scaleX = 1.0f, scaleY = 1.0f;
  float rotation = 0.0f;  // degrees about the quad's own normal
  Vec3 corners[4];        // world corners in strip order: TL, BL, TR, BR
  const AnimFrame* frames = nullptr;
  int32_t frameCount = 0;
  int32_t loop = 0;
  int32_t currentFrame = 0;
  int32_t framesLeft = -1;
};

// Setters and getters ignore an index outside the list, such as the -1 of a
// failed spawn (getters then report a free billboard without frames).
class BillboardList {
 public:
  BillboardList();
  BillboardList(const BillboardList&) = delete;
  BillboardList& operator=(const BillboardList&) = delete;

  void ResetBillboards();
  // The first free slot from 0 upward, or -1 when all 2048 are in use.
  int SpawnBillboard(const char* textureName, const AnimFrame* frames, int frameCount, int loop);
  void FreeBillboard(int index);
  void AnimateBillboard(int index);
  int32_t GetBillboardState(int index) const;
  const AnimFrame* GetBillboardFrames(int index) const;
  int32_t GetBillboardFrame(int index) const;
  void SetBillboardColor(int index, float r, float g, float b);
  void SetBillboardAlpha(int index, float a);
  void SetBillboardBlend(int index, int destBlend);
  void SetBillboardPosition(int index, float x, float y, float z);
  void GetBillboardPosition(int index, float* x, float* y, float* z) const;
  void MoveBillboard(int index, float dx, float dy, float dz);
  void SetBillboardDirection(int index, float x, float y, float z);
  void GetBillboardDirection(int index, float* x, float* y, float* z) const;
  void SetBillboardScale(int index, float scale);
  void SetBillboardScaleX(int index, float scale);
  void SetBillboardScaleY(int index, float scale);
  void SetBillboardRotation(int index, float degrees);
  void RotateBillboard(int index, float degrees);
  void SetBillboardOrientation(int index, int mode);
  void SetBillboardFlags(int index, int flags);
  void SetBillboardCorners(int index, const Vec3* topLeft, const Vec3* bottomLeft, const Vec3* topRight,
                           const Vec3* bottomRight);
  int CountBillboards() const;
  // Culls and collects on every call; sorts and draws on drawing frames only,
  // inside the caller's scene.
  void DrawBillboards();

  // Marks the billboards that project far outside the screen.
  void CullBillboards();
  // Lists the shown, on-screen billboards with their squared camera distance.
  void CollectBillboardKeys();
  // Sorts the collected list far to near.
  void SortBillboardKeys();
  // The world matrix and the four vertices (strip order) of one billboard.
  static void BuildBillboard(const Billboard& billboard, Matrix* world, WorldVertex out[4]);

  Billboard billboards[kBillboardCapacity];
  Billboard* order[kBillboardCapacity] = {};
  float keys[kBillboardCapacity] = {};
  int32_t count = 0;

 private:
  Billboard* At(int index);
  const Billboard* At(int index) const;

  // Spawning takes the first free billboard and counting counts the live
  // ones, as a scan of the whole list would, without the scan: every
  // billboard below `firstMaybeFree_` is in use, and `live_` are.
  int32_t firstMaybeFree_ = 0;
  int32_t live_ = 0;
};

extern BillboardList* gBillboardList;
// Drawing passes made, for the effect-level alternation.
extern int32_t gBillboardDrawCount;

// The screen position of a world point through the camera's view, in
// back-buffer pixels; (kOffScreen, kOffScreen) when the point lies behind the camera,
// nearer than 0.1 or farther than 500.
void ProjectToViewport(const Vec3* world, float out[2]);

constexpr int kParticleSetCount = 400;
constexpr int kParticlesPerSet = 200;
constexpr int kBombLightCount = 400;

struct ParticleSet {
  uint8_t inUse;
  int32_t billboards[kParticlesPerSet];  // billboard indices, -1 for a free particle
  // Per-particle values; what each holds is up to the effect that owns the set.
  float valuesA[kParticlesPerSet];
  float valuesB[kParticlesPerSet];
  float valuesC[kParticlesPerSet];
  float valuesD[kParticlesPerSet];
  float valuesE[kParticlesPerSet];
  // A per-particle word for the owning effect, wide enough for a pointer.
  intptr_t owners[kParticlesPerSet];
};

// The light of one charge bomb.
struct BombLight {
  uint8_t inUse;
  int32_t billboard;  // -1 none
  float level;
  float alpha;
  float rotation;
  float scale;
};

extern ParticleSet gParticleSets[kParticleSetCount];
extern BombLight gBombLights[kBombLightCount];

// Frees every particle set (handles -1, owner words 0) and every bomb light.
void ResetParticleSets();
// The first free index, marked in use, or -1 when all 400 are in use. Owners
// give a set or light back by clearing inUse.
int AllocParticleSet();
int AllocBombLight();
