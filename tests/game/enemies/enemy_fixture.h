// The play field for enemy tests: the real actor pool, billboards and particle
// sets, a fixed seed, a camera looking down on the origin and a stand-in
// fighter placed by hand.
#pragma once

#include <cstring>

#include "app/app.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"
#include "tests/game/play_harness.h"

inline void UpdateStandInFighter() {}
inline const ActorType StandInFighterType = {.category = kCategoryPlayerShip,
                                             .hitPoints = -1,
                                             .sphereRadius = 2.0f,
                                             .mass = 1000.0f,
                                             .handler = UpdateStandInFighter};
inline void UpdateStandInTarget() {}
inline const ActorType ToughTargetType = {.category = kCategoryEnemy,
                                          .hitPoints = 10000,
                                          .sphereRadius = 4.0f,
                                          .mass = 1000.0f,
                                          .handler = UpdateStandInTarget};

class EnemyTest : public PlayHarness {
 protected:
  void SetUp() override {
    PlayHarness::SetUp();
    gBillboardList->ResetBillboards();
    gPlayfieldCorners[0] = {-300.0f, 0.0f, -400.0f, 1.0f};
    gPlayfieldCorners[1] = {300.0f, 0.0f, -400.0f, 1.0f};
    gPlayfieldCorners[2] = {-300.0f, 0.0f, 300.0f, 1.0f};
    gPlayfieldCorners[3] = {300.0f, 0.0f, 300.0f, 1.0f};
    LookAt({0.0f, 0.0f, 0.0f});
    fighter = SpawnActor(&StandInFighterType, 0.0f, 0.0f, 200.0f, nullptr, nullptr);
    gPlayerActor = fighter;
  }

  // The camera 250 units above and behind the point, looking at it.
  static void LookAt(Vec3 p) {
    SetCamera(p.x, p.y + 200.0f, p.z + 150.0f, p.x, p.y, p.z);
    ApplyCamera();
  }

  // The slot that last held an explosion (the stand-in explosions free
  // themselves at once, but their words stay).
  static const Actor* LastExplosion() {
    for (int i = kActorCount - 1; i >= 0; --i) {
      if (gActors[i].type == &ExplosionType) return &gActors[i];
    }
    return nullptr;
  }

  static int Count(const ActorType* type) { return CountActorsOfType(type); }

  Actor* fighter = nullptr;
};
