// The play field of the boss tests: a stand-in camera rig the entry curves
// are laid out around, a sprite list for the boss gauge, the fighter near the
// rig and stand-in meshes for the bosses' models and their projectiles.
#pragma once

#include "engine/graphics/camera.h"
#include "engine/graphics/sprites.h"
#include "engine/system/frame_state.h"
#include "game/actor_types.h"
#include "game/bosses/boss_body.h"
#include "game/camera_rig.h"
#include "game/effects/sparks.h"
#include "tests/game/enemies/play_field_fixture.h"

class BossFieldTest : public PlayFieldTest {
 protected:
  void SetUp() override {
    PlayFieldTest::SetUp();
    AddCacheEntry(11, "model\\missile2.x", 100, 2.0f);
    AddCacheEntry(12, "model\\tama.x", 400, 1.0f);
    AddCacheEntry(13, "model\\missile1.x", 100, 2.0f);
    AddCacheEntry(14, "model\\tama2.x", 400, 1.0f);
    savedRig = gCameraRig;
    savedSprites = gSpriteList;
    gSpriteList = &sprites;
    sprites.ResetSprites();
    PlaceRig();
    savedView = gViewMatrix;
  }
  void TearDown() override {
    gCameraRig = savedRig;
    gSpriteList = savedSprites;
    gViewMatrix = savedView;
    PlayFieldTest::TearDown();
  }

  void PlaceRig() {
    rig = SpawnActor(&rigType, 0.0f, 0.0f, -100.0f, nullptr, &gActors[kActorCount - 3]);
    gCameraRig = rig;
  }

  // A clean field for one case of a table: pool, sprites, fighter, rig, seed.
  void ResetField(Vec3 player) {
    ResetActors(nullptr);
    sprites.ResetSprites();
    gPlayerActor = SpawnActor(&playerType, player.x, player.y, player.z, nullptr, &gActors[kActorCount - 1]);
    gPlayerActor->sphereRadius = 4.0f;
    PlaceRig();
    gStageState = kStagePlaying;
    ReseedRandom();
  }

  // Stand-in meshes for the second mid-boss at cache entry `index`, and for
  // the battleship's hull at `hull` with its two turret kinds and their beam
  // at `turrets` and the two after it.
  static void AddMidBoss2Model(int index) {
    ModelCacheEntry* e = AddCacheEntry(index, "model\\mboss2.x", 2, 60.0f);
    e->boxMax = {61.5f, 0.0f, 44.6f};
    e->boxMin = {-61.5f, -6.0f, -30.0f};
  }
  static void AddBattleshipModels(int hull, int turrets) {
    ModelCacheEntry* e = AddCacheEntry(hull, "model\\senkan1.x", 2, 100.0f);
    e->boxMax = {47.0f, 44.0f, 95.0f};
    e->boxMin = {-47.0f, -10.0f, -95.0f};
    AddCacheEntry(turrets, "model\\senkanH.x", 6, 10.0f);
    AddCacheEntry(turrets + 1, "model\\senkanH2.x", 2, 8.0f);
    AddCacheEntry(turrets + 2, "model\\laser.x", 6, 20.0f);
  }

  // The camera 200 above and 150 behind the point, looking at it.
  static void LookAt(Vec3 p) { gViewMatrix = MatrixLookAtRH({p.x, p.y + 200.0f, p.z + 150.0f}, p, {0.0f, 1.0f, 0.0f}); }

  // Runs until the actor's slot no longer holds it (at most `limit` frames);
  // gives the frames run.
  static int RunUntilGone(const Actor* a, const ActorType* type, int limit) {
    int frames = 0;
    while (a->state == kActorLive && a->type == type && frames < limit) {
      UpdateActors();
      ++frames;
    }
    return frames;
  }

  // Takes every free slot with an inert actor, so that nothing can be spawned.
  void FillPool() {
    for (Actor& slot : gActors) {
      if (slot.state == kActorFree) SpawnActor(&fillerType, 0.0f, -500.0f, 0.0f, nullptr, &slot);
    }
  }
  void EmptyPoolOfFillers() {
    for (Actor& slot : gActors) {
      if (slot.state == kActorLive && slot.type == &fillerType) FreeActor(&slot);
    }
  }

  // Two watchers on either side of `slot` (spawn them before the actor that
  // will take it) note the random count, so that TurnDraws() gives the draws
  // of that slot's own turn in the last frame, apart from the effects'.
  void WatchTurnOf(int slot) {
    SpawnActor(&watchBeforeType, 0.0f, -500.0f, 0.0f, nullptr, &gActors[slot - 1]);
    SpawnActor(&watchAfterType, 0.0f, -500.0f, 0.0f, nullptr, &gActors[slot + 1]);
    gTestTurn = [this](Actor* a) {
      if (a->type == &watchBeforeType) drawsBefore = gRandomCallCount;
      if (a->type == &watchAfterType) drawsAfter = gRandomCallCount;
    };
  }
  int TurnDraws() const { return drawsAfter - drawsBefore; }
  // What one flame arc on the actor draws (the arc is taken back).
  static int FlameArcDraws(Actor* on) {
    const int before = gRandomCallCount;
    const uint32_t sound = gFlameArcSoundFrame;
    SpawnFlameArc(on, 5.5f);
    const int draws = gRandomCallCount - before;
    gFlameArcSoundFrame = sound;
    for (Actor& a : gActors) {
      if (a.state == kActorLive && a.type == &FlameArcType && a.step == kActorSetUp) FreeActor(&a);
    }
    return draws;
  }

  ActorType rigType = MakeTestType(kCategoryNone, 0);
  ActorType watchBeforeType = MakeTestType(kCategoryNone, 0);
  ActorType watchAfterType = MakeTestType(kCategoryNone, 0);
  int drawsBefore = 0;
  int drawsAfter = 0;
  ActorType fillerType = MakeTestType(kCategoryNone, 0);
  Actor* rig = nullptr;
  Actor* savedRig = nullptr;
  SpriteList sprites;
  SpriteList* savedSprites = nullptr;
  Matrix savedView;
};
