// Enemy bullets and missiles in the real actor pool: aims, paths, who they
// hit and when, the missile's smoke and explosions.
#include <cmath>

#include "game/effects/explosions.h"
#include "game/enemies/bullets.h"
#include "tests/game/enemies/enemy_fixture.h"

using namespace bullet_words;

namespace {

// Fires bullets and missiles into the real actor pool and follows them with UpdateActors to check
// aim, speed, hits and release. The first update of a shot only aims it or sets it up, and
// movement begins with the second, so the tests run one update before they measure. A spent shot
// is hidden first and freed later: a bullet on the next update, a missile when its last puff has
// faded. Yaw is measured in degrees from +z toward +x.
float YawOf(Vec3 d) { return atan2f(d.x, d.z) * 57.29578f; }

Vec3 Direction(const Actor* b) { return b->Vec(kWordDirection); }

// The heading is the negated third row of the world matrix, so an unrotated missile flies along
// -z.
Vec3 Flight(const Actor* m) { return {-m->world.m[2][0], -m->world.m[2][1], -m->world.m[2][2]}; }

using BulletsTest = EnemyTest;

TEST_F(BulletsTest, ThreeWaySpreadIsLopsidedAndTheFirstBulletAimsAtItsFirstUpdate) {
  Actor* shooter = SpawnActor(&ToughTargetType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  fighter->position = {0.0f, 0.0f, 100.0f};
  Actor* third = FireThreeWayBullets(0.0f, 0.0f, 0.0f, shooter, 2.0f, 16.0f);
  ASSERT_NE(third, nullptr);
  // The volley returns its last bullet. The other two are reached by pointer, which relies on the
  // three taking neighbouring slots of the pool.
  Actor* first = third - 2;
  Actor* second = third - 1;
  for (Actor* b : {first, second, third}) {
    EXPECT_EQ(b->type, &BulletType);
    EXPECT_EQ(b->Word(kWordShooter), shooter);
    EXPECT_NE(b->flags & kFlagHidden, 0u);
  }
  EXPECT_EQ(first->Word(kWordAimed), 0);
  EXPECT_EQ(second->Word(kWordAimed), 1);

  // The fighter moves before the bullets' first turn: only the first follows.
  fighter->position = {100.0f, 0.0f, 100.0f};
  UpdateActors();
  EXPECT_NEAR(YawOf(Direction(first)), 45.0f, 1e-3f);
  // These two keep the aim taken at firing, when the fighter was at yaw 0. 53 and -37 are 90
  // degrees apart and centred on 8, not on 0, which makes the spread lopsided.
  EXPECT_NEAR(YawOf(Direction(second)), 53.0f, 1e-3f);
  EXPECT_NEAR(YawOf(Direction(third)), -37.0f, 1e-3f);
  EXPECT_NEAR(Vec3Length(Direction(second)), 1.0f, 1e-6f);
  EXPECT_EQ(first->position, (Vec3{0.0f, 0.0f, 0.0f}));  // the aim frame does not move

  // Hidden for ages 0 to 2, shown from 3.
  for (int age = 1; age <= 3; ++age) {
    UpdateActors();
    EXPECT_EQ((first->flags & kFlagHidden) != 0, age < 3) << age;
  }
}

TEST_F(BulletsTest, ABulletSparesItsShooterForThirtyFramesButNotOtherEnemies) {
  struct Case {
    const char* name;
    bool victimIsShooter;
    // The shooter is spared through age 30 and hit at 31. Another enemy is hit at age 1, the first
    // update after the aim.
    int hitAge;
  } cases[] = {{"shooter", true, 31}, {"another enemy", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetActors(nullptr);
    gPlayerActor = nullptr;
    Actor* victim = SpawnActor(&ToughTargetType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
    Actor* shooter = c.victimIsShooter ? victim : SpawnActor(&ToughTargetType, 500.0f, 0.0f, 0.0f, nullptr, nullptr);
    // Speed 0 keeps the bullet inside its victim for the whole test, so only the age decides when
    // it hits.
    Actor* bullet = FireBullet2(0.0f, 0.0f, 0.0f, shooter, 0.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_NE(bullet, nullptr);
    int hitAge = -1;
    for (int frame = 0; frame < 40 && hitAge < 0; ++frame) {
      // Read before the update, which raises it, so that it is the age at which the hit was made.
      const int age = bullet->age;
      UpdateActors();
      if (victim->hitPoints != 10000) hitAge = age;
    }
    EXPECT_EQ(hitAge, c.hitAge);
    EXPECT_EQ(victim->hitPoints, 10000 - 10);
    EXPECT_EQ(victim->flashTimer, 10);
    EXPECT_EQ(bullet->state, kActorLive);  // released on the frame after the hit
    UpdateActors();
    EXPECT_EQ(bullet->state, kActorFree);
    // Still one hit of 10: the releasing update does no more damage.
    EXPECT_EQ(victim->hitPoints, 10000 - 10);
  }
}

TEST_F(BulletsTest, TheSlowBulletBrakesAfterSixteenFramesToUnderAThirdOfItsSpeed) {
  Actor* bullet = FireBullet(0.0f, 0.0f, 0.0f, nullptr, 5.0f, 1.0f, 0.0f, 0.0f);
  UpdateActors();  // aim
  float last = 0.0f;
  for (int age = 1; age <= 40; ++age) {
    const float x = bullet->position.x;
    UpdateActors();
    last = bullet->position.x - x;
    if (age <= 16) {
      EXPECT_FLOAT_EQ(last, 5.0f) << age;
    } else if (age == 17) {
      // The first brake takes off a tenth, 5 * 0.9 = 4.5. If each one does so, twelve leave 5 *
      // 0.9^12 = 1.41, inside the final bounds of 1.35 and 1.5.
      EXPECT_FLOAT_EQ(last, 4.5f);
    }
  }
  EXPECT_GE(last, 0.27f * 5.0f);
  EXPECT_LE(last, 0.3f * 5.0f);
  // The spin is 24 degrees for each moving frame and is not wrapped at 360; the aim update adds
  // none.
  EXPECT_FLOAT_EQ(bullet->rotation.y, 24.0f * 40.0f);
}

TEST_F(BulletsTest, ABulletShotDownOrOffScreenIsHiddenAndReleased) {
  Actor* shot = FireBullet2(0.0f, 0.0f, 0.0f, nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
  // At 150 units a frame it stands at 150 after the aim and one move, and at 300 after the next.
  Actor* gone = FireBullet2(0.0f, 0.0f, 0.0f, nullptr, 150.0f, 1.0f, 0.0f, 0.0f);
  UpdateActors();
  UpdateActors();
  EXPECT_EQ(gone->step, kShotFly);  // 150 units to the side is still in view
  shot->hitPoints = 0;
  UpdateActors();
  EXPECT_EQ(shot->step, kShotRelease);
  EXPECT_NE(shot->flags & kFlagHidden, 0u);
  EXPECT_EQ(gone->step, kShotRelease);  // 300 units to the side is off the screen
  EXPECT_NE(gone->flags & kFlagHidden, 0u);
  UpdateActors();
  EXPECT_EQ(shot->state, kActorFree);
  EXPECT_EQ(gone->state, kActorFree);
}

TEST_F(BulletsTest, AMissileAcceleratesAtThreeQuartersSquaredOfItsTermAndDrawsOncePerPuff) {
  fighter->position = {0.0f, 20.0f, -2000.0f};  // straight ahead: no turning
  // A missile takes its shooter from gCurrentActor, so this one has none.
  gCurrentActor = nullptr;
  FireMissile(kMissileHeavy, 0.0f, 20.0f, 0.0f, nullptr, 3.5f, 0.05f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  Actor* missile = FindActorByType(&Missile1Type);
  ASSERT_NE(missile, nullptr);
  EXPECT_NE(missile->flags & kFlagOwnMatrix, 0u);
  EXPECT_FLOAT_EQ(missile->Word(kWordAcceleration), 0.05f * 0.75f);
  UpdateActors();  // set-up
  EXPECT_NE(missile->flags & kFlagHidden, 0u);
  for (int age = 1; age <= 30; ++age) {
    const Vec3 before = missile->position;
    const int draws = gRandomCallCount;
    UpdateActors();
    EXPECT_EQ(missile->flags & kFlagHidden, 0u);
    // The three quarters are applied twice, once when the term is stored and once in flight: 0.05
    // * 0.75 * 0.75 = 0.028125. At age 10 the step is 3.5 + 0.28125 = 3.78125.
    EXPECT_NEAR(before.z - missile->position.z, 3.5f + static_cast<float>(age) * 0.028125f, 1e-4f) << age;
    // A puff comes on even ages only and costs one draw.
    EXPECT_EQ(gRandomCallCount - draws, age % 2 == 0 ? 1 : 0) << age;
  }
}

TEST_F(BulletsTest, AMissileHomesForOneHundredEightyFramesThenHoldsItsCourse) {
  fighter->position = {100.0f, 20.0f, 0.0f};
  // With speed 0 the missile turns on the spot, so the direction to the fighter stays the same
  // while it homes.
  FireMissile(kMissileLight, 0.0f, 20.0f, 0.0f, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  Actor* missile = FindActorByType(&Missile2Type);
  ASSERT_NE(missile, nullptr);
  EXPECT_NEAR(Flight(missile).z, -1.0f, 1e-6f);
  while (missile->age <= 180) UpdateActors();
  EXPECT_GT(Flight(missile).x, 0.99f);  // it has turned toward the fighter
  // Puts the fighter on the opposite side, where any further homing would show as a change of
  // heading.
  fighter->position = {-100.0f, 20.0f, 0.0f};
  const Vec3 held = Flight(missile);
  for (int i = 0; i < 20; ++i) UpdateActors();
  EXPECT_EQ(Flight(missile), held);
}

TEST_F(BulletsTest, AMissileExplodesOnTheFighterAndOnlyTheFlashTimerDecidesTheHit) {
  struct Case {
    const char* name;
    int32_t flashTimer;
    int32_t flashAfter;
    int32_t scoreChange;
  } cases[] = {{"open fighter", 0, 60, -100000}, {"invulnerable fighter", 40, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetActors(nullptr);
    ResetParticleSets();
    gScoreThisFrame = 0;
    Actor* launcher = SpawnActor(&ToughTargetType, 0.0f, 20.0f, 30.0f, nullptr, nullptr);
    fighter = gPlayerActor = SpawnActor(&StandInFighterType, 0.0f, 20.0f, -30.0f, nullptr, nullptr);
    fighter->flashTimer = c.flashTimer;
    // Must be set before the missile is fired, since this is how the launcher becomes its shooter
    // and is spared while the missile leaves its sphere.
    gCurrentActor = launcher;
    FireMissile(kMissileHeavy, 0.0f, 20.0f, 30.0f, nullptr, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    Actor* missile = FindActorByType(&Missile1Type);
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->Word(kWordShooter), launcher);
    UpdateActors();
    // Taken in the set-up update and kept here, because the set is checked after the missile has
    // been freed.
    const int set = missile->Word(kWordPuffSet);
    EXPECT_EQ(gParticleSets[set].inUse, 1);
    // The fighter is 60 units away at 3 a frame, about 20 updates, so 40 is ample.
    for (int frames = 0; missile->Word(kWordSpent) == 0 && frames < 40; ++frames) UpdateActors();
    ASSERT_EQ(missile->Word(kWordSpent), 1);
    EXPECT_EQ(launcher->hitPoints, 10000);  // it started inside its launcher
    EXPECT_EQ(fighter->flashTimer, c.flashAfter);
    EXPECT_EQ(gScoreThisFrame, c.scoreChange);
    const Actor* blast = LastExplosion();
    ASSERT_NE(blast, nullptr);
    EXPECT_FLOAT_EQ(blast->Word(explosion_words::kWordSize), 16.0f);
    EXPECT_FLOAT_EQ(blast->Word(explosion_words::kWordRise), 16.0f);
    EXPECT_EQ(blast->Word(explosion_words::kWordFireCount), 6);
    EXPECT_EQ(blast->Word(explosion_words::kWordPerFrame), 4);
    EXPECT_FLOAT_EQ(blast->Word(explosion_words::kWordSmokeFraction), 0.9f);
    EXPECT_EQ(blast->Word(explosion_words::kWordFireTexture), 1);
    EXPECT_GE(blast->Word(explosion_words::kWordSpin), -4.0f);
    EXPECT_LE(blast->Word(explosion_words::kWordSpin), 3.0f);

    // Hidden but live, with its sphere, until the last puff has faded.
    int spentFrames = 0;
    while (missile->state == kActorLive && spentFrames < 80) {
      UpdateActors();
      ++spentFrames;
      if (missile->state == kActorLive) {
        EXPECT_NE(missile->flags & kFlagHidden, 0u);
      }
    }
    EXPECT_EQ(missile->state, kActorFree);
    EXPECT_LE(spentFrames, 53);
    EXPECT_GE(spentFrames, 40);
    EXPECT_EQ(gParticleSets[set].inUse, 0);
    // Its puffs are gone; the explosion's fire may still burn in a set of its own.
    for (int i = 0; i < kParticlesPerSet; ++i) EXPECT_EQ(gParticleSets[set].billboards[i], -1);
  }
}

TEST_F(BulletsTest, AMissileThatReachesTheGroundExplodesThereWithoutDrift) {
  fighter->position = {0.0f, -500.0f, 0.0f};
  // Straight down from height 4 at 3 a frame: 1 after the first move, then past the ground on the
  // second, where the height is held at 0. The fighter lies directly below, so homing does not
  // bend the path.
  FireMissile(kMissileHeavy, 0.0f, 4.0f, 0.0f, nullptr, 3.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  Actor* missile = FindActorByType(&Missile1Type);
  for (int i = 0; i < 5 && missile->Word(kWordSpent) == 0; ++i) UpdateActors();
  EXPECT_EQ(missile->Word(kWordSpent), 1);
  EXPECT_EQ(missile->position.y, 0.0f);
  const Actor* blast = LastExplosion();
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->Word(explosion_words::kWordVelocity.X()), 0.0f);
  EXPECT_EQ(blast->Word(explosion_words::kWordVelocity.Y()), 0.0f);
  EXPECT_EQ(blast->Word(explosion_words::kWordVelocity.Z()), 0.0f);
}

TEST_F(BulletsTest, AMissileWithoutAParticleSetIsReleasedWithoutFlying) {
  // Claims sets until none is left, which the negative index shows.
  while (AllocParticleSet() >= 0) {
  }
  FireMissile(kMissileHeavy, 0.0f, 20.0f, 0.0f, nullptr, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  Actor* missile = FindActorByType(&Missile1Type);
  ASSERT_NE(missile, nullptr);
  UpdateActors();
  EXPECT_EQ(missile->state, kActorFree);
  // The missile is freed in its set-up update, before any movement.
  EXPECT_EQ(missile->position, (Vec3{0.0f, 20.0f, 0.0f}));
}

}  // namespace
