// The play state reset with the billboard list and the line batch for each
// test, and a copy of the main random stream for predicting what the effects
// draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/app.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/line_batch.h"
#include "engine/system/random.h"
#include "frontend/settings.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/effects/attached_effects.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/stage_draw.h"
#include "tests/game/actor_fixture.h"

// The main stream's sequence, from its seed of 1.
struct ReferenceRandom {
  uint32_t state = 1;
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }
};

class EffectsTest : public ActorPoolTest {
 protected:
  void SetUp() override {
    ActorPoolTest::SetUp();
    billboards_.Make(&gBillboardList);
    lines_.Make(&gLineBatch);
    gBillboardList->ResetBillboards();
    gLineBatch->ResetLines();
    gEffectLevel = 0;
    gExplosionScale = gFragmentScale = 1.0f;
    gShadow = 1;
  }
  void TearDown() override {
    ResetParticleSets();
    gBillboardList->ResetBillboards();
    gLineBatch->ResetLines();
    billboards_.Drop();
    lines_.Drop();
    gEffectLevel = 0;
    gShadow = 1;
    ActorPoolTest::TearDown();
  }

  // One logic frame: the lines of this frame only, then the update pass.
  void Frame() {
    gLineBatch->ResetLines();
    UpdateActors();
    gFrameCounter += 1;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the actor's slot is free (or `limit` frames); the number run.
  int FramesUntilFree(const Actor* a, int limit) {
    int n = 0;
    while (a->state != kActorFree && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }

  // The billboards of a particle set owned by `owner`, in slot order.
  static std::vector<int> OwnedBillboards(int set, const Actor* owner) {
    std::vector<int> out;
    const ParticleSet& ps = gParticleSets[set];
    for (int i = 0; i < kParticlesPerSet; ++i) {
      if (ps.billboards[i] != -1 && ps.owners[i] == reinterpret_cast<intptr_t>(owner)) out.push_back(ps.billboards[i]);
    }
    return out;
  }
  static const Billboard& At(int h) { return gBillboardList->billboards[h]; }

  // An owner of a test type; its turns run gTestTurn.
  Actor* SpawnOwner(float x, float y, float z, int32_t hitPoints = 10) {
    Actor* a = SpawnActor(&ownerType_, x, y, z, nullptr, nullptr);
    EXPECT_NE(a, nullptr);
    a->hitPoints = hitPoints;
    return a;
  }
  // Takes every free slot after the current ones, so that spawns fail.
  static void FillPool() {
    while (SpawnActor(&kFillerType, 0.0f, 0.0f, 0.0f, nullptr, nullptr) != nullptr) {
    }
  }

  ActorType ownerType_ = MakeTestType(kCategoryEnemy, 10);
  ActorType otherType_ = MakeTestType(kCategoryEnemy, 10);
  static inline const ActorType kFillerType = MakeTestType();

 private:
  harness::ManagerStandIn<BillboardList> billboards_;
  harness::ManagerStandIn<LineBatch> lines_;
};
