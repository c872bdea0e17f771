#include "game/actor.h"

#include <cstring>

#include "engine/system/tasks.h"
#include "game/camera_rig.h"
#include "game/model_cache.h"
#include "game/stage_script.h"

Actor gActors[kActorCount];
Actor* gCurrentActor = nullptr;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// The state of a slot that holds nothing: every field zero except the unit
// scale and the identity world matrix.
void ClearSlot(Actor* a) {
  std::memset(static_cast<void*>(a), 0, sizeof(Actor));
  a->scale = {1.0f, 1.0f, 1.0f};
  a->world = Matrix::Identity();
}

// World matrix from scale and rotation; a shadow rotates before it scales so
// that its flattening stays vertical in the world.
void BuildWorldMatrix(Actor* a) {
  const Matrix s = MatrixScaling(a->scale.x, a->scale.y, a->scale.z);
  const Matrix r = MatrixRotationYawPitchRoll(a->rotation.y * kDegreesToRadians, a->rotation.x * kDegreesToRadians,
                                              a->rotation.z * kDegreesToRadians);
  a->world = a->type->category == kCategoryShadow ? MatrixMultiply(r, s) : MatrixMultiply(s, r);
  a->world.m[3][0] = a->position.x;
  a->world.m[3][1] = a->position.y;
  a->world.m[3][2] = a->position.z;
}

// Enemies learn every frame whether they are inside the playfield with its
// margins: 500 ahead, 100 behind and 200 to either side.
void MarkActiveArea(Actor* a) {
  const float farEdge = gPlayfieldCorners[0].z;
  const float nearEdge = gPlayfieldCorners[2].z;
  const float leftEdge = gPlayfieldCorners[0].x;
  const float rightEdge = gPlayfieldCorners[1].x;
  const Vec3& p = a->position;
  if (p.z < farEdge - 500.0f || p.z > nearEdge + 100.0f || p.x < leftEdge - 200.0f || p.x > rightEdge + 200.0f) {
    a->flags |= kFlagOutsideActiveArea;
  } else {
    a->flags &= ~static_cast<uint32_t>(kFlagOutsideActiveArea);
  }
}

// What the pass does after a handler returned.
void FinishTurn(Actor* a) {
  const ActorType* type = a->type;
  a->age += 1;
  if (type->lifetime > 0 && a->age >= type->lifetime) a->state = kActorRelease;
  if (type->hitPoints == -1) a->hitPoints = -1;
  if (a->hitPoints == 0) a->flashTimer = 0;
  if ((a->hitPoints > 0 || type->category == kCategoryPlayerShip) && a->flashTimer > 0) a->flashTimer -= 1;
  if (a->state == kActorRelease) FreeActor(a);
}

void UpdateActor(Actor* a) {
  a->position += a->velocity;
  a->rotation += a->spin;
  if (!(a->flags & kFlagOwnMatrix)) BuildWorldMatrix(a);
  a->framePosition = a->position;
  if (a->type->category == kCategoryEnemy) MarkActiveArea(a);
  gCurrentActor = a;
  a->type->handler();
  FinishTurn(a);
}

}  // namespace

void ResetActors(const StageEvent* script) {
  for (Actor& a : gActors) ClearSlot(&a);
  InstallStageScript(script);
  ResetModelCacheUseCounts();
  SetDrawModeMaterials();
}

Actor* SpawnActor(const ActorType* type, float x, float y, float z, const char* modelOverride, Actor* searchFrom) {
  // A type chosen from settings or a replay header may be missing.
  if (type == nullptr) return nullptr;
  Actor* a = nullptr;
  for (int slot = searchFrom ? ActorSlot(searchFrom) : 0; slot < kActorCount; ++slot) {
    if (gActors[slot].state == kActorFree) {
      a = &gActors[slot];
      break;
    }
  }
  if (a == nullptr) return nullptr;

  a->type = type;
  a->drawModeSource = nullptr;
  a->cacheUseCount = nullptr;
  a->step = 0;
  a->drawMode = kDrawOwn;
  a->flags = type->flags;
  a->hitPoints = type->hitPoints;
  a->damage = type->damage;
  a->age = 0;
  a->flashTimer = 0;

  // No bounds survive from the slot's previous occupant, whatever the load
  // below gives.
  a->mesh = nullptr;
  a->adjacency = nullptr;
  a->materialCount = 0;
  a->textures = nullptr;
  a->materials = nullptr;
  a->sphereCenter = {};
  a->sphereRadius = 0.0f;
  a->boxMax = {};
  a->boxMin = {};
  const char* file = modelOverride ? modelOverride : type->modelFile;
  if (file != nullptr) {
    if (type->flags & kFlagSharedModel) {
      AttachSharedModel(file, a);
      if (a->mesh == nullptr) {
        a->state = kActorFree;
        return nullptr;
      }
    } else {
      LoadPrivateModel(file, a);
    }
  }
  if (type->sphereRadius > 0.0f) {
    a->sphereCenter = type->sphereCenter;
    a->sphereRadius = type->sphereRadius;
  }

  a->position = {x, y, z};
  a->rotation = {};
  a->scale = {1.0f, 1.0f, 1.0f};
  a->framePosition = {};
  a->velocity = {};
  a->spin = {};
  a->world = Matrix::Identity();
  std::memset(static_cast<void*>(a->work), 0, sizeof(a->work));
  a->state = kActorLive;
  return a;
}

Actor* ReleaseActorModel(Actor* a) {
  if (a->mesh != nullptr) {
    if (a->flags & kFlagSharedModel) {
      if (a->cacheUseCount != nullptr) *a->cacheUseCount -= 1;
      a->cacheUseCount = nullptr;
    } else {
      ReleasePrivateModel(a);
    }
  }
  a->mesh = nullptr;
  return a;
}

Actor* FreeActor(Actor* a) {
  ReleaseActorModel(a);
  a->state = kActorFree;
  return a;
}

void FreeAllActors() {
  for (Actor& a : gActors) {
    if (a.state != kActorFree) FreeActor(&a);
  }
}

void UpdateActors() {
  for (Actor& a : gActors) {
    if (a.state != kActorFree) UpdateActor(&a);
  }
}

void RunActorTask(Task* task) {
  switch (task->step) {
    case 0:
      task->counter += 1;
      task->step = 1;
      [[fallthrough]];
    case 1:
      AdvanceStageScript();
      UpdateActors();
      break;
    default:
      break;
  }
}

Actor* FindActorByType(const ActorType* type) {
  for (Actor& a : gActors) {
    if (a.state == kActorLive && a.type == type) return &a;
  }
  return nullptr;
}

int CountActorsOfType(const ActorType* type) {
  int count = 0;
  for (const Actor& a : gActors) {
    if (a.state == kActorLive && a.type == type) ++count;
  }
  return count;
}

Actor* OrientActor(Actor* a, Vec3 up, Vec3 zAxis) {
  const Vec3 row2 = Vec3Normalize(zAxis);
  const Vec3 row0 = Vec3Normalize(Vec3Cross(up, row2));
  const Vec3 row1 = Vec3Normalize(Vec3Cross(row2, row0));
  const Vec3 rows[3] = {row0, row1, row2};
  for (int i = 0; i < 3; ++i) {
    a->world.m[i][0] = rows[i].x;
    a->world.m[i][1] = rows[i].y;
    a->world.m[i][2] = rows[i].z;
  }
  a->world.m[3][0] = a->position.x;
  a->world.m[3][1] = a->position.y;
  a->world.m[3][2] = a->position.z;
  return a;
}
