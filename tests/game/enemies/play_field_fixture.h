// A stage's worth of play state around the real actor pool: a fighter, the
// shield gauge, a billboard list, the playfield and a fixed random seed, with
// a stand-in mesh for every model of the game's list but those of the
// enemies' shots and of debris, as many uses of each as the game's cache
// lends.
#pragma once

#include <cstring>

#include "engine/graphics/billboards.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/effects/sparks.h"
#include "game/model_list.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"
#include "tests/game/actor_fixture.h"

class PlayFieldTest : public ActorPoolTest {
 protected:
  void SetUp() override {
    ActorPoolTest::SetUp();
    for (const ModelPreloadEntry* row = kModelPreloadList; row->file != nullptr; ++row) {
      if (!OfEnemyFireOrDebris(row->file)) StandIn(row->file, row->capacity, 5.0f);
    }
    savedList = gBillboardList;
    gBillboardList = &list;
    list.ResetBillboards();
    gPlayfieldCorners[0] = {-100.0f, 0.0f, -600.0f, 1.0f};
    gPlayfieldCorners[1] = {100.0f, 0.0f, -600.0f, 1.0f};
    gPlayfieldCorners[2] = {-100.0f, 0.0f, 100.0f, 1.0f};
    gPlayfieldCorners[3] = {100.0f, 0.0f, 100.0f, 1.0f};
    // The fighter sits in the last slot so that everything a test spawns runs
    // before it; it has a sphere so that items and probes can touch it.
    gPlayerActor = SpawnActor(&playerType, 0.0f, 60.0f, 0.0f, nullptr, &gActors[kActorCount - 1]);
    gPlayerActor->sphereRadius = 4.0f;
    gShieldGauge = SpawnActor(&gaugeType, 0.0f, 0.0f, 0.0f, nullptr, &gActors[kActorCount - 2]);
    gShieldGauge->hitPoints = 20;
  }
  void TearDown() override {
    gBillboardList = savedList;
    ActorPoolTest::TearDown();
  }

  // The stand-in of `file`, lent `capacity` times with that radius: its entry,
  // or a new one after the last.
  static ModelCacheEntry* StandIn(const char* file, int capacity, float radius) {
    int index = 0;
    while (index < kModelCacheSize - 1 && gModelCache[index].file != nullptr &&
           std::strcmp(gModelCache[index].file, file) != 0) {
      ++index;
    }
    return AddCacheEntry(index, file, capacity, radius);
  }

  // A model of the enemies' shots or of debris: the enemy tests count what an
  // enemy spawns and draws without them, unless a test gives them.
  static bool OfEnemyFireOrDebris(const char* file) {
    constexpr uint32_t kFireOrDebris =
        kCategoryEnemyBullet | kCategoryEnemyMissile | kCategoryLaserBeam | kCategoryDebris;
    for (const ActorType* type : kPlayActorTypes) {
      if (type->modelFile != nullptr && std::strcmp(type->modelFile, file) == 0 &&
          (type->category & kFireOrDebris) != 0) {
        return true;
      }
    }
    return false;
  }

  // Spawns at a slot of the test's choosing so that the pieces an actor
  // spawns from the pool start (explosions) land before it.
  static Actor* SpawnAt(const ActorType* type, int slot, Vec3 p, float yaw = 180.0f) {
    Actor* a = SpawnActor(type, p.x, p.y, p.z, nullptr, &gActors[slot]);
    if (a != nullptr) a->rotation.y = yaw;
    return a;
  }

  static void RunFrames(int n) {
    for (int i = 0; i < n; ++i) UpdateActors();
  }

  // The flame arcs `on` threw in the last frame (not the branches the arcs
  // grow): an arc runs from the frame it is thrown in, in a slot after its
  // owner's.
  static int FlameArcsThrownBy(const Actor* on) {
    int n = 0;
    for (const Actor& a : gActors) {
      if (a.state != kActorLive || a.type != &FlameArcType || a.Word(kWordOwner) != on) continue;
      n += a.age <= 1 && a.Word(spark_words::kWordChild) == 0 ? 1 : 0;
    }
    return n;
  }

  static int PopupPoints(int* multiplier = nullptr) {
    int total = 0;
    for (const ScorePopup& p : gScorePopups) {
      if (p.state != 1) continue;
      total += p.points;
      if (multiplier != nullptr) *multiplier = p.multiplier;
    }
    return total;
  }

  ActorType playerType = MakeTestType(kCategoryPlayerShip, -1);
  ActorType gaugeType = MakeTestType(kCategoryNone, 20);
  BillboardList list;
  BillboardList* savedList = nullptr;
};
