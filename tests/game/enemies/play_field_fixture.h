// A stage's worth of play state around the real actor pool: a fighter, the
// shield gauge, a billboard list, the playfield and a fixed random seed, with
// stand-in meshes for the enemies' models.
#pragma once

#include <cstring>

#include "engine/graphics/billboards.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/effects/sparks.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"
#include "tests/game/actor_fixture.h"

class PlayFieldTest : public ActorPoolTest {
 protected:
  void SetUp() override {
    ActorPoolTest::SetUp();
    const char* models[] = {"model\\heli1.x",   "model\\heli2.x",   "model\\hzako1.x", "model\\snake_h.x",
                            "model\\snake_b.x", "model\\snake_t.x", "model\\tank2H.x", "model\\tank2.x",
                            "model\\iwa.x",     "model\\item.x"};
    int index = 0;
    for (const char* m : models) AddCacheEntry(index++, m, 400, 5.0f);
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
