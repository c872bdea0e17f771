#include "game/actor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/system/tasks.h"
#include "game/camera_rig.h"
#include "game/model_cache.h"
#include "game/stage_script.h"

Actor gActors[kActorCount];
Actor* gCurrentActor = nullptr;

namespace {

// Which slots hold an actor (any state but free), as a whole and for each
// category bit of the occupant's type, so that the scans below walk only the
// slots that can match, still in slot order. Every candidate is checked in
// full, so a set may hold more than matches, never less.
constexpr int kSlotWords = (kActorCount + 63) / 64;
struct SlotSet {
  uint64_t words[kSlotWords];
};
SlotSet gOccupiedSlots;
SlotSet gCategorySlots[32];
uint32_t gSlotCategories[kActorCount];  // the category bits each slot was entered under
uint32_t gCategoriesEntered = 0;        // every category bit entered since the reset

void ForgetAllSlots() {
  std::memset(&gOccupiedSlots, 0, sizeof gOccupiedSlots);
  std::memset(gCategorySlots, 0, sizeof gCategorySlots);
  std::memset(gSlotCategories, 0, sizeof gSlotCategories);
  gCategoriesEntered = 0;
}

void EnterSlot(int slot, uint32_t category) {
  const uint64_t bit = uint64_t{1} << (slot % 64);
  gOccupiedSlots.words[slot / 64] |= bit;
  gSlotCategories[slot] = category;
  gCategoriesEntered |= category;
  for (uint32_t bits = category; bits != 0; bits &= bits - 1) {
    gCategorySlots[__builtin_ctz(bits)].words[slot / 64] |= bit;
  }
}

void LeaveSlot(int slot) {
  const uint64_t bit = uint64_t{1} << (slot % 64);
  gOccupiedSlots.words[slot / 64] &= ~bit;
  for (uint32_t bits = gSlotCategories[slot]; bits != 0; bits &= bits - 1) {
    gCategorySlots[__builtin_ctz(bits)].words[slot / 64] &= ~bit;
  }
  gSlotCategories[slot] = 0;
}

// The set to walk for actors of a type: that of its lowest category bit.
const SlotSet& SlotsOfType(const ActorType* type) {
  return type->category == 0 ? gOccupiedSlots : gCategorySlots[__builtin_ctz(type->category)];
}

// The first slot at or after `from` in the set, or kActorCount.
int NextSlot(const SlotSet& set, int from) {
  for (int w = from / 64; w < kSlotWords; ++w) {
    uint64_t bits = set.words[w];
    if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (bits != 0) return std::min(w * 64 + __builtin_ctzll(bits), kActorCount);
  }
  return kActorCount;
}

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
  ForgetAllSlots();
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
  a->step = kActorSetUp;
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
  EnterSlot(ActorSlot(a), type->category);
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
  LeaveSlot(ActorSlot(a));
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
    case kActorTaskStart:
      task->counter += 1;
      task->step = kActorTaskRun;
      [[fallthrough]];
    case kActorTaskRun:
      AdvanceStageScript();
      UpdateActors();
      break;
    default:  // no other step is set
      ReportUnknownTaskStep(task);
      break;
  }
}

Actor* FindActorByType(const ActorType* type) {
  const SlotSet& set = SlotsOfType(type);
  for (int slot = NextSlot(set, 0); slot < kActorCount; slot = NextSlot(set, slot + 1)) {
    Actor& a = gActors[slot];
    if (a.state == kActorLive && a.type == type) return &a;
  }
  return nullptr;
}

int CountActorsOfType(const ActorType* type) {
  const SlotSet& set = SlotsOfType(type);
  int count = 0;
  for (int slot = NextSlot(set, 0); slot < kActorCount; slot = NextSlot(set, slot + 1)) {
    const Actor& a = gActors[slot];
    if (a.state == kActorLive && a.type == type) ++count;
  }
  return count;
}

int NextSlotInCategories(uint32_t categoryMask, int from) {
  const uint32_t categories = categoryMask & gCategoriesEntered;
  for (int w = from / 64; w < kSlotWords; ++w) {
    uint64_t bits = 0;
    for (uint32_t c = categories; c != 0; c &= c - 1) bits |= gCategorySlots[__builtin_ctz(c)].words[w];
    if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (bits != 0) return std::min(w * 64 + __builtin_ctzll(bits), kActorCount);
  }
  return kActorCount;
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

void word_range::ReportOutside(int word) {
  std::fprintf(stderr, "work word %d is outside words 60 to 91\n", word);
  std::abort();
}

#ifndef NDEBUG
void ReportUnknownStep(const Actor* a) {
  const char* name = a->type != nullptr && a->type->name != nullptr ? a->type->name : "an unnamed type";
  std::fprintf(stderr, "actor %d (%s) is at step %d, which its handler does not know\n", ActorSlot(a), name,
               static_cast<int>(a->step));
  std::abort();
}
#endif
