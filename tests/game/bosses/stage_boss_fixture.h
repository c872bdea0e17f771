// The play field of the enemy tests with what the three stage bosses need: a
// camera rig standing still at z -100, stand-in meshes for the bosses and for
// everything they fire and throw, and a sprite list for their gauge.
#pragma once

#include "engine/graphics/sprites.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/model_cache.h"
#include "tests/game/enemies/play_field_fixture.h"

class StageBossTest : public PlayFieldTest {
 protected:
  void SetUp() override {
    PlayFieldTest::SetUp();
    // The bosses' own sizes, and what they fire and throw.
    ModelCacheEntry* b1 = StandIn("model\\boss1.x", 2, 40.0f);
    b1->boxMax = {60.0f, 10.0f, 60.0f};
    b1->boxMin = {-60.0f, -25.0f, -60.0f};
    ModelCacheEntry* b3 = StandIn("model\\boss3.x", 2, 40.0f);
    b3->boxMax = {80.0f, 14.0f, 55.0f};
    b3->boxMin = {-80.0f, -25.0f, -50.0f};
    StandIn("model\\boss2_h.x", 2, 20.0f);
    StandIn("model\\boss2_b.x", 40, 12.0f);
    StandIn("model\\boss2_t.x", 2, 12.0f);
    StandIn("model\\senkanH.x", 6, 5.0f);
    StandIn("model\\laser.x", 6, 2.0f);
    StandIn("model\\missile1.x", 100, 2.0f);
    StandIn("model\\missile2.x", 100, 2.0f);
    StandIn("model\\tama.x", 200, 1.0f);
    StandIn("model\\tama2.x", 200, 1.0f);
    StandIn("model\\hahen1.x", 300, 1.0f);
    StandIn("model\\hahen2.x", 300, 1.0f);
    rig = SpawnActor(&rigType, 0.0f, 0.0f, -100.0f, nullptr, &gActors[kActorCount - 3]);
    savedRig = gCameraRig;
    gCameraRig = rig;
    savedSprites = gSpriteList;
    gSpriteList = &sprites;
    sprites.ResetSprites();
  }
  void TearDown() override {
    gCameraRig = savedRig;
    gSpriteList = savedSprites;
    PlayFieldTest::TearDown();
  }

  static const ModelCacheEntry* CacheEntry(const char* file) {
    for (const ModelCacheEntry& e : gModelCache) {
      if (e.file != nullptr && std::strcmp(e.file, file) == 0) return &e;
    }
    return nullptr;
  }

  // Frames until `pred` holds, at most `limit`; the frames run.
  template <typename Pred>
  static int RunUntil(Pred pred, int limit) {
    for (int f = 1; f <= limit; ++f) {
      RunFrames(1);
      if (pred()) return f;
    }
    return -1;
  }

  // The actor's slot was freed (and may have been taken by something else
  // since).
  static bool Gone(const Actor* a) {
    const ActorType* const bosses[] = {&Stage1BossType,        &Stage1BossReturnType, &SerpentHeadType,
                                       &SerpentHeadReturnType, &SerpentBodyType,      &SerpentTailType,
                                       &LastBossType,          &LastBossTurretType};
    if (a->state == kActorFree) return true;
    for (const ActorType* t : bosses) {
      if (a->type == t) return false;
    }
    return true;
  }

  // Fills every free slot with an actor that does nothing, so that nothing
  // more can be spawned.
  void FillPool() {
    for (int i = 0; i < kActorCount; ++i) {
      if (gActors[i].state == kActorFree) SpawnActor(&inertType, 0.0f, 0.0f, 0.0f, nullptr, &gActors[i]);
    }
  }

  ActorType rigType = MakeTestType(kCategoryNone, 0);
  ActorType inertType = MakeTestType(kCategoryNone, 0);
  Actor* rig = nullptr;
  Actor* savedRig = nullptr;
  SpriteList sprites;
  SpriteList* savedSprites = nullptr;
};
