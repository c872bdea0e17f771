#include <gtest/gtest.h>

#include "engine/graphics/spline.h"
#include "engine/system/random.h"
#include "game/bosses/mid_boss2.h"
#include "game/effects/attached_effects.h"
#include "game/hud.h"
#include "tests/game/bosses/boss_fixture.h"

using namespace boss_words;
using namespace mid_boss_words;
using namespace mid_boss2_words;

namespace {

class MidBoss2Test : public BossFieldTest {
 protected:
  void SetUp() override {
    BossFieldTest::SetUp();
    AddMidBoss2Model(10);
    gPlayerActor->position = {30.0f, 60.0f, 60.0f};
  }

  // The boss after its 300-frame entry and the hand-over turn: fighting.
  Actor* SpawnFighting() {
    Actor* b = SpawnAt(&MidBoss2Type, 10, {100.0f, 0.0f, 200.0f});
    RunFrames(301);
    return b;
  }
};

TEST_F(MidBoss2Test, EntryIsIndestructibleOnTheCurveAndTheFightOpensTheTurnAfter) {
  Actor* b = SpawnAt(&MidBoss2Type, 10, {100.0f, 0.0f, 200.0f});
  RunFrames(1);
  EXPECT_EQ(gWaveHold, 1);
  EXPECT_EQ(b->hitPoints, -1);
  EXPECT_TRUE(b->flags & kFlagNoDamageTint);
  EXPECT_FLOAT_EQ(b->boxMin.z, -24.0f);
  ASSERT_NE(b->Word(kWordShadow), nullptr);
  EXPECT_EQ(b->Word(kWordShadow)->Word(kWordOwner), b);
  for (const RefWord w : kWordExhausts) {
    ASSERT_NE(b->Word(w), nullptr);
    EXPECT_EQ(b->Word(w)->type, &ExhaustEmitterType);
  }
  EXPECT_EQ(b->Word(kWordSmoke), nullptr);
  for (int t = 1; t < 300; ++t) {
    float v[6] = {};
    gMidBoss2Path.spline->EvaluateSplinePath(t, v);
    ASSERT_EQ(gMidBoss2Path.time, t);
    EXPECT_NEAR(b->position.x, v[0] + rig->position.x, 1e-3f) << t;
    EXPECT_NEAR(b->position.y, v[1] + 60.0f, 1e-3f) << t;
    EXPECT_NEAR(b->position.z, v[2] + rig->position.z, 1e-3f) << t;
    EXPECT_EQ(b->hitPoints, -1);
    rig->position.z -= 1.0f;
    RunFrames(1);
  }
  // Frame 300 ends the curve at (0, 60, rig - 35) but the fight waits a turn.
  EXPECT_EQ(b->step, kHandOver);
  EXPECT_EQ(b->hitPoints, -1);
  EXPECT_NEAR(b->position.z, rig->position.z - 35.0f, 1e-3f);
  EXPECT_EQ(CountActorsOfType(&BossGaugeType), 0);
  RunFrames(1);
  EXPECT_EQ(b->step, kFight);
  EXPECT_EQ(b->hitPoints, 32000);
  EXPECT_FALSE(b->flags & kFlagNoDamageTint);
  const Actor* gauge = FindActorByType(&BossGaugeType);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->Word(kWordOwner), b);
  EXPECT_EQ(gauge->Word(hud_words::kWordMaxHitPoints), 32000);
}

// Kinds of the projectiles in the field: light and heavy missiles, slow mines
// and fast bullets.
struct Volley {
  int light, heavy, slow, fast;
};
Volley CountVolley() {
  return {CountActorsOfType(&Missile2Type), CountActorsOfType(&Missile1Type), CountActorsOfType(&Bullet2Type),
          CountActorsOfType(&BulletType)};
}

TEST_F(MidBoss2Test, VolleysAndFansGrowWithDamageAndTheFrameCounterPicksTheSlowFans) {
  struct Case {
    int hitPoints;
    Volley missiles;  // for a missile choice
    Volley fans;      // for a fan choice
  };
  const Case cases[] = {
      {32000, {6, 2, 0, 0}, {0, 0, 16, 16}}, {19200, {6, 2, 0, 0}, {0, 0, 16, 16}},
      {19199, {6, 6, 0, 0}, {0, 0, 16, 16}}, {16000, {6, 6, 0, 0}, {0, 0, 16, 16}},
      {15999, {6, 6, 0, 0}, {0, 0, 24, 24}},
  };
  for (const Case& c : cases) {
    bool sawMissiles = false;
    for (uint32_t frameBits : {0u, 2u}) {
      bool sawFans = false;
      for (int seed = 0; seed < 12 && !(sawMissiles && sawFans); ++seed) {
        ResetField({30.0f, 60.0f, 60.0f});
        AddMidBoss2Model(10);
        for (int k = 0; k < seed; ++k) NextRandom();
        Actor* b = SpawnFighting();
        b->hitPoints = c.hitPoints;
        b->Word(kWordAttackTimer) = 0;
        gFrameCounter = frameBits;
        const int draws = gRandomCallCount;
        RunFrames(1);
        // The timer and the choice, nothing more, whatever is fired.
        EXPECT_EQ(gRandomCallCount - draws, 2);
        const Volley v = CountVolley();
        const int expected = static_cast<int>(static_cast<float>(c.hitPoints) / 32000.0f * 80.0f) + 40;
        EXPECT_GE(b->Word(kWordAttackTimer), expected);
        EXPECT_LT(b->Word(kWordAttackTimer), expected + 30);
        if (v.light + v.heavy > 0) {
          EXPECT_EQ(v.light, c.missiles.light) << c.hitPoints;
          EXPECT_EQ(v.heavy, c.missiles.heavy) << c.hitPoints;
          EXPECT_EQ(v.slow + v.fast, 0);
          sawMissiles = true;
          continue;
        }
        EXPECT_EQ(v.slow, c.fans.slow) << c.hitPoints;
        EXPECT_EQ(v.fast, c.fans.fast) << c.hitPoints;
        // Slow mines come out of the outer fans (1 and 3) while bit 1 of the
        // frame counter is clear, out of the inner ones (2 and 4) when set.
        const float outerZ = Vec3TransformNormal({-61.498f, 0.0f, 19.357f}, b->world).z + b->position.z;
        const float innerZ = Vec3TransformNormal({-47.069f, 0.0f, 31.709f}, b->world).z + b->position.z;
        for (const Actor& a : gActors) {
          if (a.state != kActorLive || a.type != &Bullet2Type) continue;
          const float fromOuter = fabsf(a.position.z - outerZ);
          const float fromInner = fabsf(a.position.z - innerZ);
          if (frameBits == 0) {
            EXPECT_LT(fromOuter, fromInner);
          } else {
            EXPECT_LT(fromInner, fromOuter);
          }
        }
        sawFans = true;
      }
      EXPECT_TRUE(sawFans) << c.hitPoints;
    }
    EXPECT_TRUE(sawMissiles) << c.hitPoints;
  }
}

TEST_F(MidBoss2Test, WaitingFightFramesDrawNothingAndNothingIsFiredOutsidePlay) {
  Actor* b = SpawnFighting();
  ASSERT_EQ(b->Word(kWordAttackTimer), 30);
  const int draws = gRandomCallCount;
  RunFrames(30);
  EXPECT_EQ(gRandomCallCount, draws);
  EXPECT_EQ(CountActorsOfType(&Missile2Type) + CountActorsOfType(&BulletType) + CountActorsOfType(&Bullet2Type), 0);
  gStageState = kStageEnding;
  RunFrames(1);
  EXPECT_EQ(gRandomCallCount - draws, 2);
  const Volley v = CountVolley();
  EXPECT_EQ(v.light + v.heavy + v.slow + v.fast, 0);
}

TEST_F(MidBoss2Test, SixBlastsEightFramesApartPayOnceThenItFallsFortyFramesAndReleases) {
  WatchTurnOf(10);
  Actor* b = SpawnFighting();
  b->hitPoints = 3000;
  RunFrames(1);
  ASSERT_NE(b->Word(kWordSmoke), nullptr);
  b->Word(kWordMultiplier) = 3;
  b->Word(kWordAttackTimer) = 10000;
  b->hitPoints = 0;
  std::vector<int> blastAges;
  int explosions = CountActorsOfType(&ExplosionType);
  float fallStart = 0.0f;
  for (int f = 0; f < 60 && b->Word(kWordDying) == 0; ++f) {
    const int age = b->age;
    // Below half strength the boss throws a flame arc every 4th frame of the
    // first 60 of every 120.
    const int flames = age % 4 == 0 && age % 120 < 60 ? FlameArcDraws(b) : 0;
    RunFrames(1);
    const int now = CountActorsOfType(&ExplosionType);
    if (now > explosions) {
      blastAges.push_back(age);
      // Offsets, size, rise and spin, then 200 pieces of debris of seven
      // draws each and one inside SpawnDebris for the kind of piece (the
      // debris models are not there, so every piece fails after it).
      EXPECT_EQ(TurnDraws(), flames + 2 + 3 + 200 * 8);
      EXPECT_EQ(PopupPoints(), blastAges.size() < 6 ? 0 : 600000);
    } else {
      EXPECT_EQ(TurnDraws(), flames);
    }
    explosions = now;
    fallStart = b->position.y;
  }
  ASSERT_EQ(blastAges.size(), 6u);
  for (size_t i = 0; i < blastAges.size(); ++i) EXPECT_EQ(blastAges[i] % 8, 0) << i;
  EXPECT_EQ(blastAges[5] - blastAges[0], 40);
  int multiplier = 0;
  EXPECT_EQ(PopupPoints(&multiplier), 600000);
  EXPECT_EQ(multiplier, 3);
  EXPECT_EQ(b->Word(kWordBlastCount), 6);
  EXPECT_EQ(b->age, 1);  // set to 0, then the frame's tick
  const int frames = RunUntilGone(b, &MidBoss2Type, 100);
  EXPECT_EQ(frames, 41);  // 40 frames of falling, then the release turn
  EXPECT_LT(b->position.y, fallStart - 39.0f * 0.16f);
  EXPECT_EQ(PopupPoints(), 600000);
  EXPECT_EQ(gWaveHold, 0);
  EXPECT_EQ(gMidBoss2Path.spline, nullptr);
  RunFrames(60);
  EXPECT_EQ(CountActorsOfType(&ExhaustEmitterType), 0);
  EXPECT_EQ(CountActorsOfType(&ShadowType), 0);
}

// The curve bosses' damage flames, over two whole windows of 120 frames:
// below half strength an arc on every 4th frame of the first 60 (the last at
// age 56, none at 60), none from half strength up.
TEST_F(MidBoss2Test, BelowHalfStrengthItBurnsEveryFourthFrameOfTheFirstSixtyOfEach120) {
  Actor* b = SpawnFighting();
  b->Word(kWordAttackTimer) = 100000;  // holds its fire
  for (const int hitPoints : {15999, 16000}) {
    b->hitPoints = hitPoints;
    for (int age = 0; age < 240; ++age) {
      b->age = age;
      RunFrames(1);
      const bool burns = hitPoints < 16000 && age % 4 == 0 && age % 120 < 60;
      ASSERT_EQ(FlameArcsThrownBy(b), burns ? 1 : 0) << "hit points " << hitPoints << ", age " << age;
    }
  }
}

TEST_F(MidBoss2Test, AFullPoolDelaysTheBlastsAndABossAtZeroNeverEscapes) {
  // An actor just before the boss takes every free slot in its turn.
  bool filling = false;
  SpawnActor(&watchBeforeType, 0.0f, -500.0f, 0.0f, nullptr, &gActors[9]);
  gTestTurn = [&](Actor* a) {
    if (filling && a->type == &watchBeforeType) FillPool();
  };
  Actor* b = SpawnFighting();
  RunFrames(1600);
  b->Word(kWordAttackTimer) = 10000;
  b->hitPoints = 0;
  filling = true;
  RunFrames(200);  // far past the 1680 frames of the fight
  EXPECT_EQ(b->step, kFight);
  EXPECT_EQ(b->hitPoints, 0);
  EXPECT_EQ(b->Word(kWordBlastCount), 0);
  filling = false;
  EmptyPoolOfFillers();
  // The next age that is a multiple of 8 has the first blast.
  const int wait = (8 - b->age % 8) % 8;
  RunFrames(wait);
  EXPECT_EQ(b->Word(kWordBlastCount), 0);
  RunFrames(1);
  EXPECT_EQ(b->Word(kWordBlastCount), 1);
}

TEST_F(MidBoss2Test, ASurvivorEscapesAfterTheFightPastTheFarEdgeWithoutPaying) {
  Actor* b = SpawnFighting();
  b->hitPoints = 20000;
  RunFrames(1679);
  ASSERT_EQ(b->step, kFight);
  const int strength = b->hitPoints;  // its own missiles may have grazed it
  ASSERT_GT(strength, 0);
  RunFrames(1);
  EXPECT_EQ(b->step, kEscape);
  EXPECT_EQ(b->hitPoints, -1);
  EXPECT_EQ(b->flashTimer, strength);
  EXPECT_FLOAT_EQ(b->Word(kWordEscapeX), b->position.x >= 0.0f ? -300.0f : 300.0f);
  float y = b->position.y;
  // Then the far edge is pulled close: the escape ends 100 beyond it.
  for (int f = 0; f < 2000 && b->step == kEscape; ++f) {
    RunFrames(1);
    if (b->step == kEscape) {
      EXPECT_NEAR(b->position.y - y, 0.5f, 1e-3f);
      y = b->position.y;
    }
    if (f == 5) {
      gPlayfieldCorners[0].z = b->position.z + 150.0f;
      gPlayfieldCorners[1].z = gPlayfieldCorners[0].z;
    }
  }
  EXPECT_EQ(b->step, kRelease);
  EXPECT_LT(b->position.z, gPlayfieldCorners[0].z - 100.0f);
  RunFrames(1);
  EXPECT_NE(b->type == &MidBoss2Type && b->state == kActorLive, true);
  EXPECT_EQ(PopupPoints(), 0);
  EXPECT_EQ(gWaveHold, 0);
}

TEST_F(MidBoss2Test, ReleaseLeavesAnActorThatTookTheSmokeEmittersSlotAlone) {
  Actor* b = SpawnFighting();
  b->hitPoints = 3000;
  RunFrames(1);
  Actor* smoke = b->Word(kWordSmoke);
  ASSERT_NE(smoke, nullptr);
  smoke->type = &rigType;  // the emitter has gone and another actor has its slot
  smoke->Word(kWordAttackTimer) = 77;
  b->Word(kWordAttackTimer) = 10000;
  b->hitPoints = 0;
  RunUntilGone(b, &MidBoss2Type, 200);
  ASSERT_NE(b->type == &MidBoss2Type && b->state == kActorLive, true);
  EXPECT_EQ(smoke->Word(kWordAttackTimer), 77);
  EXPECT_EQ(gWaveHold, 0);
}

}  // namespace
