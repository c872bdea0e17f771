#include <gtest/gtest.h>

#include "engine/graphics/spline.h"
#include "engine/graphics/sprites.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/bosses/boss_body.h"
#include "game/bosses/mid_boss1.h"
#include "game/camera_rig.h"
#include "game/effects/explosions.h"
#include "game/hud.h"
#include "tests/game/enemies/play_field_fixture.h"

using namespace boss_words;
using namespace mid_boss_words;
using namespace mid_boss1_words;

namespace {

class MidBoss1Test : public PlayFieldTest {
 protected:
  void SetUp() override {
    PlayFieldTest::SetUp();
    ModelCacheEntry* e = StandIn("model\\mboss1.x", 2, 30.0f);
    StandIn("model\\missile2.x", 100, 2.0f);
    StandIn("model\\tama.x", 400, 1.0f);
    e->boxMax = {10.0f, 10.0f, 20.0f};
    e->boxMin = {-10.0f, -5.0f, -30.0f};
    rig = SpawnActor(&rigType, 0.0f, 0.0f, -100.0f, nullptr, &gActors[kActorCount - 3]);
    savedRig = gCameraRig;
    savedSprites = gSpriteList;
    gSpriteList = &sprites;
    sprites.ResetSprites();
    gCameraRig = rig;
    // The fighter on the right near the rig: the boss keeps to the left.
    gPlayerActor->position = {30.0f, 60.0f, -100.0f};
  }
  void TearDown() override {
    gCameraRig = savedRig;
    gSpriteList = savedSprites;
    PlayFieldTest::TearDown();
  }

  // Spawns the boss and runs its 180-frame entry; the boss is then fighting.
  Actor* SpawnFighting() {
    Actor* b = SpawnAt(&MidBoss1Type, 10, {100.0f, 0.0f, 200.0f});
    RunFrames(180);
    return b;
  }

  ActorType rigType = MakeTestType(kCategoryNone, 0);
  Actor* rig = nullptr;
  Actor* savedRig = nullptr;
  SpriteList sprites;
  SpriteList* savedSprites = nullptr;
};

TEST_F(MidBoss1Test, EntryFollowsTheCurveAroundTheRigIndestructibleThenOpensTheGauge) {
  Actor* b = SpawnAt(&MidBoss1Type, 10, {100.0f, 0.0f, 200.0f});
  RunFrames(1);
  EXPECT_EQ(gWaveHold, 1);
  EXPECT_EQ(b->hitPoints, -1);
  EXPECT_TRUE(b->flags & kFlagNoDamageTint);
  EXPECT_FLOAT_EQ(b->boxMax.z, 16.0f);  // the box at 80 %
  EXPECT_FLOAT_EQ(b->boxMin.z, -24.0f);
  ASSERT_NE(b->Word(kWordShadow), nullptr);
  EXPECT_EQ(b->Word(kWordShadow)->type, &ShadowType);
  EXPECT_EQ(b->Word(kWordShadow)->Word(kWordOwner), b);
  for (const RefWord w : kWordExhausts) {
    ASSERT_NE(b->Word(w), nullptr);
    EXPECT_EQ(b->Word(w)->type, &ExhaustEmitterType);
  }
  EXPECT_EQ(b->Word(kWordSpare), nullptr);
  EXPECT_EQ(b->Word(kWordSmoke), nullptr);

  // Each entry frame puts the boss on the curve at that time, around the rig.
  for (int t = 1; t < 180; ++t) {
    float v[6] = {};
    gMidBoss1Path.spline->EvaluateSplinePath(t, v);
    ASSERT_EQ(gMidBoss1Path.time, t);
    EXPECT_NEAR(b->position.x, v[0] + rig->position.x, 1e-4f) << t;
    EXPECT_NEAR(b->position.y, v[1] + 60.0f, 1e-4f) << t;
    EXPECT_NEAR(b->position.z, v[2] + rig->position.z, 1e-4f) << t;
    EXPECT_NEAR(b->rotation.y, v[4], 1e-4f) << t;
    EXPECT_EQ(b->hitPoints, -1);
    EXPECT_EQ(CountActorsOfType(&BossGaugeType), 0);
    rig->position.z -= 1.0f;  // the rig moves on; the curve goes with it
    RunFrames(1);
  }
  // Frame 180: the last key, full strength and the gauge on the boss.
  EXPECT_NEAR(b->position.x, 0.0f, 1e-3f);
  EXPECT_NEAR(b->position.y, 60.0f, 1e-3f);
  EXPECT_NEAR(b->position.z, rig->position.z - 35.0f, 1e-3f);
  EXPECT_NEAR(b->rotation.y, -180.0f, 1e-3f);
  EXPECT_EQ(b->hitPoints, 10000);
  EXPECT_EQ(b->step, kFight);
  EXPECT_FALSE(b->flags & kFlagNoDamageTint);
  const Actor* gauge = FindActorByType(&BossGaugeType);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->Word(kWordOwner), b);
  EXPECT_EQ(gauge->Word(hud_words::kWordMaxHitPoints), 10000);
}

TEST_F(MidBoss1Test, AttacksStartOnTheThirtyFirstFightFrameAndFireFullVolleys) {
  Actor* b = SpawnFighting();
  ASSERT_EQ(b->step, kFight);
  // Thirty frames of waiting draw nothing from the boss.
  const int draws = gRandomCallCount;
  for (int f = 1; f <= 30; ++f) {
    RunFrames(1);
    EXPECT_EQ(CountActorsOfType(&Missile2Type) + CountActorsOfType(&BulletType), 0) << f;
  }
  // The fighter is 40 to the right and far away: only probes, no draws.
  EXPECT_EQ(gRandomCallCount, draws);
  RunFrames(1);
  const int missiles = CountActorsOfType(&Missile2Type);
  const int bullets = CountActorsOfType(&BulletType);
  EXPECT_TRUE((missiles == 4 && bullets == 0) || (missiles == 0 && bullets == 20)) << missiles << " " << bullets;
  // The new timer: 0..29 + 80 + 40 at full strength.
  EXPECT_GE(b->Word(kWordAttackTimer), 120);
  EXPECT_LE(b->Word(kWordAttackTimer), 149);
}

TEST_F(MidBoss1Test, VolleySizeFollowsStrengthAndNothingIsFiredOutsidePlay) {
  struct Case {
    int hitPoints;
    int stageState;
    int missiles;  // for a missile choice
    int bullets;   // for a spray choice
  };
  const Case cases[] = {{10000, kStagePlaying, 4, 20},
                        {5000, kStagePlaying, 4, 20},
                        {4999, kStagePlaying, 6, 20},
                        {3000, kStageEnding, 0, 0}};
  for (const Case& c : cases) {
    bool sawMissiles = false;
    bool sawBullets = false;
    for (int seed = 0; seed < 8 && !(sawMissiles && sawBullets); ++seed) {
      ResetActors(nullptr);
      sprites.ResetSprites();
      gPlayerActor = SpawnActor(&playerType, 30.0f, 60.0f, -100.0f, nullptr, &gActors[kActorCount - 1]);
      rig = SpawnActor(&rigType, 0.0f, 0.0f, -100.0f, nullptr, &gActors[kActorCount - 3]);
      gCameraRig = rig;
      gStageState = kStagePlaying;
      ReseedRandom();
      for (int k = 0; k < seed; ++k) NextRandom();
      Actor* b = SpawnFighting();
      b->hitPoints = c.hitPoints;
      b->Word(kWordAttackTimer) = 0;
      gStageState = c.stageState;
      const int draws = gRandomCallCount;
      RunFrames(1);
      const int missiles = CountActorsOfType(&Missile2Type);
      const int bullets = CountActorsOfType(&BulletType);
      if (c.stageState != kStagePlaying) {
        // The timer and the choice are still drawn.
        EXPECT_EQ(gRandomCallCount - draws, 2);
        EXPECT_EQ(missiles + bullets, 0);
        sawMissiles = sawBullets = true;
        const int expected = static_cast<int>(static_cast<float>(c.hitPoints) / 10000.0f * 80.0f) + 40;
        EXPECT_GE(b->Word(kWordAttackTimer), expected);
        EXPECT_LT(b->Word(kWordAttackTimer), expected + 30);
      } else if (missiles > 0) {
        EXPECT_EQ(missiles, c.missiles) << c.hitPoints;
        EXPECT_EQ(bullets, 0);
        EXPECT_EQ(gRandomCallCount - draws, 2);
        sawMissiles = true;
      } else {
        EXPECT_EQ(bullets, c.bullets) << c.hitPoints;
        EXPECT_EQ(gRandomCallCount - draws, 2 + 2 * 20);
        sawBullets = true;
      }
    }
    EXPECT_TRUE(sawMissiles && sawBullets) << c.hitPoints;
  }
}

TEST_F(MidBoss1Test, DeathExplodesOncePaysOnceFallsFortyFramesAndReleasesEverything) {
  Actor* b = SpawnFighting();
  RunFrames(5);
  // Damaged: the smoke emitter is attached.
  b->hitPoints = 3000;
  RunFrames(1);
  ASSERT_NE(b->Word(kWordSmoke), nullptr);
  EXPECT_EQ(b->Word(kWordSmoke)->type, &SmokeEmitterType);
  b->Word(kWordMultiplier) = 2;
  b->Word(kWordAttackTimer) = 1000;  // no attack in the way of the draws counted below
  b->hitPoints = 0;
  const int draws = gRandomCallCount;
  RunFrames(1);
  EXPECT_EQ(b->Word(kWordDying), 1);
  // The explosion's spin, then 50 pieces of debris of seven draws each and
  // one more each inside SpawnDebris for the kind of piece.
  EXPECT_EQ(gRandomCallCount - draws, 1 + 50 * (7 + 1));
  EXPECT_EQ(CountActorsOfType(&ExplosionType), 1);
  const Actor* e = FindActorByType(&ExplosionType);
  EXPECT_FLOAT_EQ(e->Word(explosion_words::kWordSize), 32.0f);
  EXPECT_FLOAT_EQ(e->Word(explosion_words::kWordRise), 24.0f);
  EXPECT_EQ(e->Word(explosion_words::kWordFireCount), 8);
  EXPECT_EQ(e->Word(explosion_words::kWordFragmentCount), 5);
  EXPECT_EQ(e->Word(explosion_words::kWordPerFrame), 5);
  int multiplier = 0;
  EXPECT_EQ(PopupPoints(&multiplier), 500000);
  EXPECT_EQ(multiplier, 2);

  float y = b->position.y;
  int frames = 0;
  while (b->state == kActorLive && b->type == &MidBoss1Type && frames < 60) {
    RunFrames(1);
    ++frames;
    EXPECT_EQ(b->hitPoints, 0);
    if (b->state == kActorLive && b->step != kRelease) {
      EXPECT_NEAR(y - b->position.y, 0.16333334f, 1e-3f);
    }
    y = b->position.y;
  }
  EXPECT_EQ(frames, 41);  // 40 frames of falling, then the release turn
  EXPECT_EQ(PopupPoints(), 500000);
  EXPECT_EQ(CountActorsOfType(&ExplosionType) > 0, true);
  EXPECT_EQ(gWaveHold, 0);
  EXPECT_EQ(gMidBoss1Path.spline, nullptr);
  // The stop requests and the detached shadow empty the field of its parts.
  RunFrames(60);
  EXPECT_EQ(CountActorsOfType(&ExhaustEmitterType), 0);
  EXPECT_EQ(CountActorsOfType(&ShadowType), 0);
  EXPECT_EQ(CountActorsOfType(&SmokeEmitterType), 0);
}

TEST_F(MidBoss1Test, ReleaseLeavesAnActorThatTookTheSmokeEmittersSlotAlone) {
  Actor* b = SpawnFighting();
  b->hitPoints = 3000;
  RunFrames(1);
  Actor* smoke = b->Word(kWordSmoke);
  ASSERT_NE(smoke, nullptr);
  // The emitter has gone and another actor has its slot.
  smoke->type = &rigType;
  smoke->Word(kWordAttackTimer) = 77;
  b->hitPoints = 0;
  b->Word(kWordAttackTimer) = 1000;
  RunFrames(42);
  ASSERT_NE(b->type == &MidBoss1Type && b->state == kActorLive, true);
  EXPECT_EQ(smoke->Word(kWordAttackTimer), 77);
  EXPECT_EQ(gWaveHold, 0);
}

TEST_F(MidBoss1Test, SurvivorEscapesAtFifteenHundredFramesWithoutPaying) {
  Actor* b = SpawnFighting();
  b->hitPoints = 7000;
  RunFrames(1499);
  ASSERT_EQ(b->step, kFight);
  RunFrames(1);
  EXPECT_EQ(b->step, kEscape);
  EXPECT_EQ(b->hitPoints, -1);
  EXPECT_EQ(b->flashTimer, 7000);
  // Shots take nothing now; it climbs half a unit a frame and never explodes.
  float y = b->position.y;
  int frames = 0;
  while (b->state == kActorLive && b->type == &MidBoss1Type && frames < 2000) {
    RunFrames(1);
    ++frames;
    if (b->step == kEscape) {
      EXPECT_NEAR(b->position.y - y, 0.5f, 1e-3f);
      y = b->position.y;
    }
  }
  EXPECT_LT(frames, 2000);
  EXPECT_EQ(PopupPoints(), 0);
  EXPECT_EQ(gWaveHold, 0);
}

TEST_F(MidBoss1Test, FallingBossKeepsFiringAndNeverEscapes) {
  Actor* b = SpawnFighting();
  RunFrames(1498);
  b->hitPoints = 0;
  b->Word(kWordAttackTimer) = 1000;
  RunFrames(2);
  EXPECT_EQ(b->Word(kWordDying), 1);
  b->Word(kWordAttackTimer) = 0;
  RunFrames(1);
  EXPECT_GT(CountActorsOfType(&Missile2Type) + CountActorsOfType(&BulletType), 0);
  EXPECT_EQ(b->step, kFight);
  EXPECT_EQ(b->hitPoints, 0);
  EXPECT_EQ(PopupPoints(), 500000);
}

}  // namespace
