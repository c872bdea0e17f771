// Small enemies and the wave generators that feed them, in the real actor
// pool: entry points, schedules, set-up, firing, death, score and release.
#include <cmath>

#include "game/effects/attached_effects.h"
#include "game/effects/explosions.h"
#include "game/enemies/bullets.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/small_enemies.h"
#include "game/enemies/steering.h"
#include "game/enemies/wave_generators.h"
#include "tests/game/enemies/enemy_fixture.h"

using namespace enemy_words;
using namespace small_enemy_words;

namespace {

using SmallEnemiesTest = EnemyTest;

int CountDebris() { return CountActorsOfType(&Debris1Type) + CountActorsOfType(&Debris2Type); }

TEST(ProbeSteering, TurnsTowardTheNearestProbeAndFavoursPlusOnTies) {
  Actor a{};
  a.position = {0.0f, 0.0f, 0.0f};
  a.rotation = {0.0f, 0.0f, 0.0f};
  struct Case {
    Vec3 target;
    int toward, byStep, heading90, wide;
  } cases[] = {
      {{0.0f, 0.0f, -10.0f}, 1, 1, 1, 1},  // behind the probes: both sides tie
      {{0.0f, 0.0f, 10.0f}, 0, 0, -1, 1},  // straight along the probe
      {{10.0f, 0.0f, 0.0f}, 1, 1, 0, 1},   // toward greater sin: the + probe
      {{-10.0f, 0.0f, 0.0f}, -1, -1, 1, -1}, {{0.0f, 0.0f, 20000.0f}, 0, 0, -1, -1},  // both wide probes out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.z);
    EXPECT_EQ(SteerTowardPoint(&a, c.target), c.toward);
    EXPECT_EQ(SteerTowardPointByStep(&a, c.target, 3.0f), c.byStep);
    EXPECT_EQ(SteerHeadingTowardPoint(&a, c.target, 90.0f), c.heading90);
    EXPECT_EQ(SteerHeadingTowardPointWide(&a, c.target, 0.0f), c.wide);
  }
}

TEST_F(SmallEnemiesTest, EntryPointIsFiveHundredAheadOfTheRigToARandomSide) {
  Vec3 p;
  PickWaveEntryPoint(&p);  // draws 41 and 18467: 15 units to the right
  EXPECT_EQ(p, (Vec3{15.0f, 0.0f, -500.0f}));
  EXPECT_EQ(gRandomCallCount, 2);

  Actor* rig = SpawnActor(&ToughTargetType, 100.0f, 0.0f, 0.0f, nullptr, nullptr);
  rig->world = MatrixRotationY(1.5707964f);  // row 2 along +x
  rig->world.m[3][0] = 100.0f;
  gCameraRig = rig;
  ReseedRandom();
  PickWaveEntryPoint(&p);
  EXPECT_NEAR(p.x, 100.0f - 500.0f, 1e-3f);
  EXPECT_NEAR(p.z, -15.0f, 1e-3f);
  gCameraRig = nullptr;
}

TEST_F(SmallEnemiesTest, WaitZeroSpawnsOnePerFrameUpToTheMaximumAndThresholdsComeOnePerFrame) {
  gStageIndex = 1;  // first fighters: ten at once, then eight from frame 900
  Actor* gen = SpawnActor(&SmallEnemy1WaveType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  gen->age = 1000;  // both thresholds already reached
  UpdateActors();
  EXPECT_EQ(gen->Word(wave_words::kWordMaximum), 10);
  EXPECT_EQ(gen->Word(wave_words::kWordGeneratorVariant), 1);
  EXPECT_EQ(Count(&SmallEnemy1Type), 0);  // the first frame starts the wait
  UpdateActors();
  EXPECT_EQ(gen->Word(wave_words::kWordMaximum), 8);
  for (int frame = 3; frame <= 12; ++frame) {
    UpdateActors();
    EXPECT_EQ(Count(&SmallEnemy1Type), std::min(frame - 1, 8)) << frame;
  }
  for (const Actor& a : gActors) {
    if (a.state != kActorLive || a.type != &SmallEnemy1Type) continue;
    EXPECT_GE(a.rotation.y, 135.0f - 10.0f);  // entry yaw, then a few frames of steering
    EXPECT_LE(a.rotation.y, 224.0f + 10.0f);
    EXPECT_FLOAT_EQ(a.position.y, 60.0f);
  }

  // A stage index from outside 0..2 (a bad setting file) follows the first
  // stage's schedule instead of reading past the table.
  gStageIndex = 7;
  Actor* odd = SpawnActor(&SmallEnemy1WaveType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  UpdateActors();
  EXPECT_EQ(odd->Word(wave_words::kWordStage), 0);
  EXPECT_EQ(odd->Word(wave_words::kWordMaximum), 1);
  gStageIndex = 1;

  // An empty schedule never sends anything.
  Actor* none = SpawnActor(&SmallEnemy2WaveType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  for (int i = 0; i < 30; ++i) UpdateActors();
  EXPECT_EQ(none->Word(wave_words::kWordMaximum), 0);
  EXPECT_EQ(Count(&SmallEnemy2Type), 0);
}

TEST_F(SmallEnemiesTest, TheHeavyFlierFollowsThreeHundredFramesAfterTheLastOneAndTheHoldFreezesTheWaves) {
  Actor* gen = SpawnActor(&SmallEnemy4WaveType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  gen->age = 900;  // stage 1: a maximum of 1 from frame 900
  EXPECT_EQ(gen->Word(wave_words::kWordWait), 0);
  UpdateActors();  // frame 900's row: a maximum of 0
  UpdateActors();  // frame 901: the maximum becomes 1, the wait starts
  EXPECT_EQ(gen->Word(wave_words::kWordMaximum), 1);
  EXPECT_EQ(Count(&SmallEnemy4Type), 0);
  UpdateActors();
  ASSERT_EQ(Count(&SmallEnemy4Type), 1);  // one frame after the threshold
  EXPECT_EQ(gen->Word(wave_words::kWordWait), 300);

  FreeActor(FindActorByType(&SmallEnemy4Type));
  UpdateActors();  // the count is 0: the 300-frame wait starts
  for (int frame = 1; frame < 300; ++frame) UpdateActors();
  EXPECT_EQ(Count(&SmallEnemy4Type), 0);
  UpdateActors();
  EXPECT_EQ(Count(&SmallEnemy4Type), 1);

  // Under the hold the age stands still and nothing spawns, but the
  // countdown runs on: the first frame after the hold spawns.
  FreeActor(FindActorByType(&SmallEnemy4Type));
  UpdateActors();
  gWaveHold = 1;
  const int32_t age = gen->age;
  for (int i = 0; i < 400; ++i) UpdateActors();
  EXPECT_EQ(gen->age, age);
  EXPECT_EQ(gen->Word(wave_words::kWordCountdown), 0);
  EXPECT_EQ(Count(&SmallEnemy4Type), 0);
  gWaveHold = 0;
  UpdateActors();
  EXPECT_EQ(Count(&SmallEnemy4Type), 1);
}

struct KindCase {
  const char* name;
  const ActorType* type;
  float altitude;  // the stand-in models' box reaches 1.5 below the origin
  float maxBank, bankRate, turnStep;
  int32_t score;
  float blastSize, blastRise;
  int32_t fireCount, fragmentCount, perFrame;
  float smokeFraction;
  int debris;
  int framesToRelease;
};

const KindCase kKinds[] = {
    {"fighter 1", &SmallEnemy1Type, 60.0f, 0.0f, 1.0f, 0.4f, 2500, 12.0f, 8.0f, 2, 0, 6, 0.98f, 5, 5},
    {"fighter 2", &SmallEnemy2Type, 60.0f, 32.0f, 2.0f, 0.2f, 7500, 12.0f, 8.0f, 2, 0, 6, 0.98f, 6, 5},
    {"ground vehicle", &SmallEnemy3Type, 1.5f, 0.0f, 0.0f, 0.3f, 30000, 24.0f, 16.0f, 8, 4, 4, 0.9f, 20, 15},
    {"heavy flier", &SmallEnemy4Type, 60.0f, 0.0f, 0.0f, 0.3f, 65000, 20.0f, 12.0f, 8, 4, 4, 0.9f, 40, 20},
    {"tank", &TankType, 1.5f, 0.0f, 0.0f, 0.3f, 45000, 20.0f, 12.0f, 12, 4, 4, 0.9f, 30, 15},
};

TEST_F(SmallEnemiesTest, EachKindSetsUpItsAltitudeBankingScoreAndAttachments) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    ResetActors(nullptr);
    ResetTrailPool();
    ResetParticleSets();
    gPlayerActor = fighter = SpawnActor(&StandInFighterType, 0.0f, 0.0f, 200.0f, nullptr, nullptr);
    Actor* e = SpawnActor(c.type, 0.0f, 0.0f, -100.0f, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    e->rotation.y = 180.0f;
    UpdateActors();
    EXPECT_EQ(e->step, kSmallEnemyFly);
    EXPECT_FLOAT_EQ(e->position.y, c.altitude);
    EXPECT_FLOAT_EQ(e->Word(kWordMaxBank), c.maxBank);
    EXPECT_FLOAT_EQ(e->Word(kWordBankRate), c.bankRate);
    EXPECT_FLOAT_EQ(e->Word(kWordTurnStep), c.turnStep);
    EXPECT_EQ(e->Word(kWordScore), c.score);
    EXPECT_EQ(e->Word(kWordMultiplier), 1);
    EXPECT_FLOAT_EQ(e->Word(kWordSpeedFactor), 1.0f);
    Actor* shadow = e->Word(kWordShadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->type, &ShadowType);
    EXPECT_EQ(shadow->Word(kWordOwner), e);
    if (c.type == &SmallEnemy1Type || c.type == &SmallEnemy2Type) {
      ASSERT_NE(e->Word(kWordTrail), nullptr);
      EXPECT_EQ(e->Word(kWordTrail)->type, &TrailType);
    }
    if (c.type == &SmallEnemy3Type || c.type == &TankType) {
      ASSERT_NE(e->Word(kWordSmoke), nullptr);
      EXPECT_EQ(e->Word(kWordSmoke)->type, &SmokeEmitterType);
    }
    if (c.type == &SmallEnemy4Type) {
      ASSERT_NE(e->Word(kWordLeftExhaust), nullptr);
      ASSERT_NE(e->Word(kWordRightExhaust), nullptr);
      EXPECT_EQ(e->Word(kWordRightExhaust)->type, &ExhaustEmitterType);
    }
    if (c.type == &TankType) {
      const Actor* turret = FindActorByType(&TankTurretType);
      ASSERT_NE(turret, nullptr);
      EXPECT_EQ(turret->Word(kWordTurretParent), e);
      EXPECT_GT(turret, e);
    }
  }
}

TEST_F(SmallEnemiesTest, EachKindExplodesThrowsDebrisPaysItsScoreTimesTheMultiplierAndLeaves) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    ResetActors(nullptr);
    std::memset(static_cast<void*>(gScorePopups), 0, sizeof gScorePopups);
    gScoreThisFrame = 0;
    gPlayerActor = fighter = SpawnActor(&StandInFighterType, 0.0f, 0.0f, 200.0f, nullptr, nullptr);
    Actor* e = SpawnActor(c.type, 0.0f, 0.0f, -100.0f, nullptr, nullptr);
    e->rotation.y = 180.0f;
    UpdateActors();
    e->hitPoints = 0;
    e->Word(kWordMultiplier) = 2;  // a charge salvo's kill
    UpdateActors();
    EXPECT_EQ(e->Word(kWordDying), 1);
    EXPECT_EQ(gScoreThisFrame, c.score * 2);
    EXPECT_EQ(CountDebris(), c.debris);
    const Actor* blast = LastExplosion();
    ASSERT_NE(blast, nullptr);
    EXPECT_FLOAT_EQ(blast->Word(explosion_words::kWordSize), c.blastSize);
    EXPECT_FLOAT_EQ(blast->Word(explosion_words::kWordRise), c.blastRise);
    EXPECT_EQ(blast->Word(explosion_words::kWordFireCount), c.fireCount);
    EXPECT_EQ(blast->Word(explosion_words::kWordFragmentCount), c.fragmentCount);
    EXPECT_EQ(blast->Word(explosion_words::kWordPerFrame), c.perFrame);
    EXPECT_FLOAT_EQ(blast->Word(explosion_words::kWordSmokeFraction), c.smokeFraction);
    EXPECT_EQ(blast->Word(explosion_words::kWordFireTexture), 1);
    const bool grounded = c.altitude < 60.0f;
    if (grounded) {
      EXPECT_EQ(blast->position.y, 0.0f);
    }
    int frames = 0;
    while (e->state == kActorLive && e->type == c.type && frames < 40) {
      UpdateActors();
      ++frames;
    }
    EXPECT_EQ(frames, c.framesToRelease + 1);  // frames to the release step, then the release turn
    EXPECT_EQ(gScoreThisFrame, c.score * 2);
  }
}

TEST_F(SmallEnemiesTest, InTheReportEveryEnemyExplodesOnItsNextFrameWithoutScore) {
  Actor* e = SpawnActor(&SmallEnemy1Type, 0.0f, 0.0f, -100.0f, nullptr, nullptr);
  UpdateActors();
  gStageState = kStageReport;
  UpdateActors();
  EXPECT_EQ(e->Word(kWordDying), 1);
  EXPECT_EQ(e->hitPoints, 0);
  EXPECT_EQ(gScoreThisFrame, 0);
  EXPECT_EQ(CountDebris(), 5);
  EXPECT_NE(LastExplosion(), nullptr);
}

TEST_F(SmallEnemiesTest, TheAimedFighterFiresOnlyInPlayAndLeavesPastTheNearEdgeWithoutScore) {
  struct Case {
    const char* name;
    int32_t state;
    bool fires;
  } cases[] = {{"playing", kStagePlaying, true}, {"ending", kStageEnding, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetActors(nullptr);
    gScoreThisFrame = 0;
    gStageState = c.state;
    gRigSpeed = 1.0f;
    gPlayerActor = fighter = SpawnActor(&StandInFighterType, 0.0f, 0.0f, 250.0f, nullptr, nullptr);
    Actor* e = SpawnActor(&SmallEnemy2Type, 0.0f, 0.0f, -100.0f, nullptr, nullptr);
    e->rotation.y = 180.0f;
    int shots = 0;
    for (int i = 0; i < 200; ++i) {
      e->position.z = -100.0f;  // held in view and out of the fighter's way
      UpdateActors();
      for (const Actor& a : gActors) {
        if (a.state != kActorLive || a.type != &Bullet2Type || a.age != 1) continue;  // aimed in the frame it was fired
        ++shots;
        EXPECT_EQ(a.Word(bullet_words::kWordShooter), e);
        EXPECT_FLOAT_EQ(a.Word(bullet_words::kWordSpeed), 4.0f);
        EXPECT_EQ(a.Word(bullet_words::kWordAimed), 0);  // aimed at the fighter at its first turn
      }
    }
    EXPECT_EQ(shots > 0, c.fires) << shots;

    e->position.z = 351.0f;  // past the near edge (300) by more than 50
    UpdateActors();
    EXPECT_EQ(e->step, kSmallEnemyRelease);
    UpdateActors();
    EXPECT_EQ(e->state, kActorFree);
    EXPECT_EQ(gScoreThisFrame, 0);
  }
  gStageState = kStagePlaying;
  gRigSpeed = 0.0f;
}

TEST_F(SmallEnemiesTest, ReleaseStopsOnlyAttachmentsThatAreStillItsOwn) {
  ResetTrailPool();
  Actor* kept = SpawnActor(&SmallEnemy1Type, 0.0f, 0.0f, -100.0f, nullptr, nullptr);
  Actor* stale = SpawnActor(&SmallEnemy2Type, 30.0f, 0.0f, -100.0f, nullptr, nullptr);
  UpdateActors();
  Actor* trail = kept->Word(kWordTrail);
  Actor* shadow = kept->Word(kWordShadow);
  ASSERT_NE(trail, nullptr);
  ASSERT_NE(shadow, nullptr);

  // The second fighter's trail left the pool and its slot went to a missile.
  Actor* lostTrail = stale->Word(kWordTrail);
  ASSERT_NE(lostTrail, nullptr);
  FreeActor(lostTrail);
  Actor* newcomer = SpawnActor(&ToughTargetType, 0.0f, 0.0f, 0.0f, nullptr, lostTrail);
  ASSERT_EQ(newcomer, lostTrail);
  newcomer->Word(kWordStopRequest) = 5;

  kept->step = kSmallEnemyRelease;
  stale->step = kSmallEnemyRelease;
  UpdateActors();
  EXPECT_EQ(kept->state, kActorFree);
  EXPECT_EQ(stale->state, kActorFree);
  EXPECT_EQ(trail->Word(kWordStopRequest), 1);
  EXPECT_EQ(shadow->Word(kWordOwner), nullptr);
  EXPECT_EQ(newcomer->Word(kWordStopRequest), 5);
  EXPECT_EQ(newcomer->state, kActorLive);
}

}  // namespace

namespace {

class StageWavesTest : public PlayHarness {};

// The real play scene: the first stage's schedule starts its generators on
// frame 4, and the first fighter enters 500 ahead of the rig.
TEST_F(StageWavesTest, TheFirstStageStartsItsGeneratorsAndSendsTheFirstFighterAhead) {
  EnterPlay();
  const ActorType* generators[] = {&SmallEnemy1WaveType, &SmallEnemy2WaveType, &SmallEnemy3WaveType,
                                   &SmallEnemy4WaveType, &BigHelicopterWaveType};
  int stageFrames = -1;
  for (int i = 0; i < 600 && FindActorByType(&SmallEnemy1WaveType) == nullptr; ++i) {
    Frame();
    stageFrames = gStageClock;
  }
  EXPECT_EQ(stageFrames, 5);  // spawned on frame 4, counted on
  Actor* first = nullptr;
  for (int i = 0; i < 5 && first == nullptr; ++i) {
    Frame();
    first = FindActorByType(&SmallEnemy1Type);
  }
  for (const ActorType* g : generators) EXPECT_EQ(CountActorsOfType(g), 1);
  EXPECT_EQ(CountActorsOfType(&TankWaveType), 0);
  EXPECT_EQ(FindActorByType(&SmallEnemy2WaveType)->Word(wave_words::kWordMaximum), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CountActorsOfType(&SmallEnemy1Type), 1);  // the first maximum is 1
  const Vec3 rig = CameraRigPosition();
  EXPECT_LT(first->position.z, rig.z - 400.0f);
  EXPECT_FLOAT_EQ(first->position.y, 60.0f);
  Frames(20);
  EXPECT_EQ(CountActorsOfType(&SmallEnemy1Type), 1);
}

}  // namespace
