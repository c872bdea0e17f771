// Laser beams out of a turret's muzzle and laser bolts with their trails, in
// the real actor pool.
#include <cmath>
#include <vector>

#include "game/bosses/boss_body.h"
#include "game/enemies/lasers.h"
#include "tests/game/enemies/enemy_fixture.h"

using namespace laser_words;

namespace {

// The muzzle's z in the turret's space, handed only to the last boss's beam. Targets are placed at
// the same z, so both kinds of beam have to reach this spot.
constexpr float kMuzzleZ = -203.0f;

// Holds one beam and the turret it hangs on. The turret is only a holder of words here: SetUpBeam
// links the two and BeamFrame keeps the turret in the pool, so the beam can be watched without the
// turret's own behaviour interfering.
class LasersTest : public EnemyTest {
 protected:
  // The beam takes the slot before its turret, so that it reads the turret
  // before the turret's own (stand-in) turn each frame.
  void SetUpBeam(const ActorType* beamType, const ActorType* turretType) {
    beam = SpawnActor(beamType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
    ASSERT_NE(beam, nullptr);
    // The search for a free slot starts at the beam's own slot, which is what puts the turret
    // behind it.
    turret = SpawnActor(turretType, 0.0f, 0.0f, 0.0f, nullptr, beam);
    ASSERT_NE(turret, nullptr);
    beam->Word(kWordTurret) = turret;
    if (beamType == &LastBossLaserBeamType) {
      beam->SetVec(kWordMuzzle, {0.0f, 0.0f, kMuzzleZ});
    }
    turret->Word(kWordTurretFireState) = 1;
    turret->Word(kWordTurretPermission) = 1;
    // A start value far from 0 lets the end of a test tell an age that was cleared from one that
    // ran on.
    turret->age = 500;
    // Straight to the turret's release: it never sets up (which would turn it
    // about) and is put back after every frame.
    turret->step = kTurretRelease;
  }

  // One frame; the turret releases itself, so it is put back.
  void BeamFrame() {
    UpdateActors();
    // Only the state is restored. This relies on a freed slot keeping its words and age, so the
    // link, the fire state and the permission survive the release.
    if (keepTurret && turret->state == kActorFree) turret->state = kActorLive;
  }

  Actor* beam = nullptr;
  Actor* turret = nullptr;
  // Set to false when a test wants the turret's release to stand, so that its slot can be given to
  // another actor.
  bool keepTurret = true;
};

// What one kind of beam is expected to do over its whole life, with frames counted from 0 at the
// first update after the spawn.
struct BeamCase {
  const char* name;
  const ActorType* beam;
  const ActorType* turret;
  int aimFrames, fireFrames;
  std::vector<float> widths;  // the first widths while firing
  // Width lost per frame once the beam has stopped firing, measured from the last width while
  // firing.
  float shrinkStep;
  bool clearsTurretAge;  // else the turret's age runs on
  int32_t hitPoints;     // of a target in the beam at the end
};

// The width grows by 1 a frame until it has reached 30, or 12 for the last boss, and then drops by
// 1.5 whenever it is at or above that mark: 30.5, 29, 30, 28.5, 29.5, 30.5 and round again. The
// target loses 50 on one frame fewer than the beam fires, so 90 frames leave 10000 - 4450 = 5550
// and 30 frames leave 8550.
const BeamCase kBeamCases[] = {
    {"battleship",
     &LaserBeamType,
     &BattleshipLaserTurretType,
     30,
     90,
     {1.5f,  2.5f,  3.5f,  4.5f,  5.5f,  6.5f,  7.5f,  8.5f,  9.5f,  10.5f, 11.5f, 12.5f,
      13.5f, 14.5f, 15.5f, 16.5f, 17.5f, 18.5f, 19.5f, 20.5f, 21.5f, 22.5f, 23.5f, 24.5f,
      25.5f, 26.5f, 27.5f, 28.5f, 29.5f, 30.5f, 29.0f, 30.0f, 28.5f, 29.5f, 30.5f, 29.0f},
     1.0f,
     true,
     10000 - 89 * 50},
    {"last boss",
     &LastBossLaserBeamType,
     &LastBossTurretType,
     60,
     30,
     {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f, 11.5f, 12.5f, 11.0f, 12.0f, 10.5f, 11.5f, 12.5f,
      11.0f},
     2.0f,
     false,
     10000 - 29 * 50},
};

TEST_F(LasersTest, ABeamAimsHarmlesslyThenFiresWithAPulsingWidthAndShrinksAway) {
  for (const BeamCase& c : kBeamCases) {
    SCOPED_TRACE(c.name);
    ResetActors(nullptr);
    gPlayerActor = nullptr;
    SetUpBeam(c.beam, c.turret);
    // A failed ASSERT inside SetUpBeam leaves only that helper, so the test has to stop itself
    // before it uses a null beam or turret.
    if (HasFatalFailure()) return;
    Actor* target = SpawnActor(&ToughTargetType, 0.0f, 0.0f, kMuzzleZ, nullptr, nullptr);
    // The turret's parent stands on the side away from the muzzle and must still have all its hit
    // points at the end.
    Actor* parent = SpawnActor(&ToughTargetType, 0.0f, 0.0f, 500.0f, nullptr, nullptr);
    turret->Word(kWordTurretParent) = parent;

    int frame = 0;
    std::vector<float> widths;
    int firstCollidable = -1;
    int shrinkFrames = 0;
    while (beam->state == kActorLive && frame < 400) {
      // Step and hit points are read before the update because the frame may change both. The
      // checks below go by the step in which the frame began.
      const int32_t step = beam->step;
      const int32_t hp = target->hitPoints;
      BeamFrame();
      if (frame <= 2) {
        EXPECT_NE(beam->flags & kFlagHidden, 0u) << frame;
      }
      if (frame == 3) {
        EXPECT_EQ(beam->flags & kFlagHidden, 0u);
      }
      if (step == kBeamAim) {
        EXPECT_EQ(target->hitPoints, 10000) << frame;
      }
      if (firstCollidable < 0 && !(beam->flags & kFlagNoCollision)) {
        // Only the last boss's beam reports to its turret that it has begun to fire, by raising
        // the state to 3. The battleship's turret keeps the 1 from SetUpBeam.
        firstCollidable = frame;
        EXPECT_EQ(turret->Word(kWordTurretFireState), c.beam == &LastBossLaserBeamType ? 3 : 1);
      }
      if (step == kBeamFire) {
        widths.push_back(beam->scale.x);
        EXPECT_FLOAT_EQ(beam->scale.y, beam->scale.x);
        if (hp != target->hitPoints) {
          EXPECT_EQ(target->flashTimer, 9);  // 10, less its own turn after the beam's
        }
      }
      // The step must be the same after the frame, which leaves out the frame that ends the
      // shrinking. After three such frames the battleship's beam is 3 narrower than its last
      // firing width, the last boss's 6.
      if (step == kBeamShrink && beam->step == kBeamShrink) {
        ++shrinkFrames;
        EXPECT_FLOAT_EQ(widths.back() - beam->scale.x, c.shrinkStep * static_cast<float>(shrinkFrames));
      }
      ++frame;
    }
    EXPECT_EQ(beam->state, kActorFree);
    EXPECT_EQ(firstCollidable, c.aimFrames);
    ASSERT_EQ(widths.size(), static_cast<size_t>(c.fireFrames));
    // Just the listed opening widths are compared. They are multiples of 0.5, which a float holds
    // exactly, so plain equality is enough.
    for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_EQ(widths[i], c.widths[i]) << i;
    EXPECT_EQ(target->hitPoints, c.hitPoints);
    EXPECT_EQ(parent->hitPoints, 10000);
    EXPECT_EQ(turret->Word(kWordTurretFireState), 0);
    // An age cleared by the beam goes from 0 to 1 in the turret's own turn later in the same
    // frame.
    EXPECT_EQ(turret->age, c.clearsTurretAge ? 1 : 500 + frame);  // the turret turns after the beam
  }
}

TEST_F(LasersTest, ABattleshipBeamStopsWhenItsTurretWithdrawsPermission) {
  struct Case {
    const char* name;
    int stopFrame;  // frame on which word 63 drops to 0
    int32_t hitPoints;
  } cases[] = {{"during the aim", 10, 10000}, {"while firing", 40, 10000 - 10 * 50}};
  // The beam can hurt from frame 30 on. Permission withdrawn on frame 10 therefore sends it from
  // the aim straight to shrinking with no damage done, while frame 40 leaves time for ten hits,
  // 500 in all. Either way the step changes in the very frame of the withdrawal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetActors(nullptr);
    gPlayerActor = nullptr;
    SetUpBeam(&LaserBeamType, &BattleshipLaserTurretType);
    if (HasFatalFailure()) return;
    Actor* target = SpawnActor(&ToughTargetType, 0.0f, 0.0f, kMuzzleZ, nullptr, nullptr);
    for (int frame = 0; frame < 200 && beam->state == kActorLive; ++frame) {
      if (frame == c.stopFrame) turret->Word(kWordTurretPermission) = 0;
      BeamFrame();
      if (frame == c.stopFrame) {
        EXPECT_EQ(beam->step, kBeamShrink);
      }
    }
    EXPECT_EQ(beam->state, kActorFree);
    EXPECT_EQ(target->hitPoints, c.hitPoints);
  }
}

TEST_F(LasersTest, ABeamWhoseTurretSlotWasTakenOverEndsWithoutTouchingTheNewcomer) {
  SetUpBeam(&LaserBeamType, &BattleshipLaserTurretType);
  for (int i = 0; i < 40; ++i) BeamFrame();
  ASSERT_EQ(beam->step, kBeamFire);
  keepTurret = false;
  // The beam has its turn before the turret, so in this frame it still sees a live turret. The
  // change of occupant first meets it in the update after the spawn below.
  UpdateActors();  // the turret leaves the pool
  ASSERT_EQ(turret->state, kActorFree);
  Actor* newcomer = SpawnActor(&ToughTargetType, 0.0f, 0.0f, 0.0f, nullptr, turret);
  ASSERT_EQ(newcomer, turret);
  // The odd 77 would show any write by the beam. The permission stays nonzero, so the beam has to
  // end because the occupant changed and not because permission dropped to 0.
  newcomer->Word(kWordTurretFireState) = 77;
  newcomer->Word(kWordTurretPermission) = 5;
  UpdateActors();
  EXPECT_EQ(beam->state, kActorFree);
  EXPECT_EQ(newcomer->Word(kWordTurretFireState), 77);
  EXPECT_EQ(newcomer->age, 1);
}

TEST_F(LasersTest, ABoltClimbsToSixtyThenBrakesAndTurnsOrAcceleratesStraightOn) {
  struct Case {
    const char* name;
    int brake;
  } cases[] = {{"no brake", 0}, {"three brake frames", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetActors(nullptr);
    ResetParticleSets();
    gBillboardList->ResetBillboards();
    // The fighter stands toward -x while the bolt flies toward +x, so a turn toward it reverses
    // the x velocity and cannot be mistaken for flying on.
    fighter = gPlayerActor = SpawnActor(&StandInFighterType, -100.0f, 0.0f, 0.0f, nullptr, nullptr);
    Actor* owner = SpawnActor(&ToughTargetType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
    Actor* bolt = FireLaserBolt(owner, owner, 0.0f, 0.0f, 0.0f, 3.0f, 0.1f, 0.5f, 7.0f, 0.0f, c.brake);
    ASSERT_NE(bolt, nullptr);
    EXPECT_GT(bolt, owner);
    gScrollDelta = {0.0f, 0.0f, -1.0f};
    for (int frame = 1; frame <= 60; ++frame) {
      UpdateActors();
      EXPECT_FLOAT_EQ(bolt->position.y, static_cast<float>(frame));
      EXPECT_FLOAT_EQ(bolt->position.z, -static_cast<float>(frame));
    }
    // Sixty frames at 0.5 make 30. The 7 passed after the 0.5 has no effect on the climb, which
    // stays at 1 a frame.
    EXPECT_FLOAT_EQ(bolt->position.x, 30.0f);
    UpdateActors();  // at height: level flight from here
    EXPECT_EQ(bolt->Word(kWordPhase), 1);
    EXPECT_FLOAT_EQ(bolt->position.y, 60.0f);
    EXPECT_FLOAT_EQ(bolt->Word(kWordVelocity.Y()), 1.0f);
    float vx = 0.5f;
    for (int i = 0; i < c.brake; ++i) {
      const Vec3 before = bolt->position;
      UpdateActors();
      // Each brake frame halves the speed before the move: 0.25, 0.125, then 0.0625.
      vx *= 0.5f;
      EXPECT_NEAR(bolt->position.x - before.x, vx, 1e-5f);
      EXPECT_FLOAT_EQ(bolt->position.z, before.z);  // no scroll while braking
    }
    if (c.brake > 0) {
      // The new course is a unit vector in the ground plane, taken from where the last brake frame
      // left the bolt, so it starts at speed 1 whatever the speed was before.
      const Vec3 toFighter =
          Vec3Normalize({fighter->position.x - bolt->position.x, 0.0f, fighter->position.z - bolt->position.z});
      EXPECT_FLOAT_EQ(bolt->Word(kWordVelocity.X()), toFighter.x);
      EXPECT_FLOAT_EQ(bolt->Word(kWordVelocity.Z()), toFighter.z);
      EXPECT_EQ(bolt->Word(kWordVelocity.Y()), 0.0f);
      vx = toFighter.x;
    }
    for (int i = 0; i < 5; ++i) {
      const float x = bolt->position.x;
      UpdateActors();
      // Growth of 4 percent comes before the move: without braking 0.5 becomes 0.52 on the first
      // frame. The same multiplication is repeated here so that the stored velocity can be
      // compared exactly.
      vx *= 1.04f;
      EXPECT_EQ(bolt->Word(kWordVelocity.X()), vx);
      EXPECT_NEAR(bolt->position.x - x, vx, 1e-5f);
    }
    EXPECT_EQ(bolt->velocity, (Vec3{0.0f, 0.0f, 0.0f}));
  }
}

TEST_F(LasersTest, ABoltIsHarmlessForFiveFramesThenHitsOnceAndFadesOut) {
  struct Case {
    const char* name;
    int32_t flashTimer;
    bool excluded;
    int32_t flashAfter;
    int32_t score;
  } cases[] = {{"open fighter", 0, false, 60, -100000},
               {"invulnerable fighter", 30, false, 10, 0},
               {"excluded fighter", 0, true, 0, 0}};
  // The bolt starts inside both its owner and the fighter, so only its age and the exclusion keep
  // it from hitting. The fighter's slot comes before the bolt's, so a flash timer set by the hit
  // is not counted down in that frame and reads the full 60 or 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetActors(nullptr);
    ResetParticleSets();
    gBillboardList->ResetBillboards();
    gScoreThisFrame = 0;
    fighter = gPlayerActor = SpawnActor(&StandInFighterType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
    fighter->flashTimer = c.flashTimer;
    Actor* owner = SpawnActor(&ToughTargetType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
    Actor* bolt = FireLaserBolt(owner, c.excluded ? fighter : owner, 0.0f, 0.0f, 0.0f, 4.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0);
    for (int age = 0; age < 5; ++age) {
      UpdateActors();
      EXPECT_EQ(bolt->Word(kWordSpent), 0) << age;
    }
    // The harmless frames may have run the timer down, so it is put back to make the fighter
    // invulnerable at the moment of the hit.
    if (c.flashTimer > 0) fighter->flashTimer = c.flashTimer;
    UpdateActors();
    EXPECT_EQ(bolt->Word(kWordSpent), c.excluded ? 0 : 1);
    EXPECT_EQ(fighter->flashTimer, c.flashAfter);
    EXPECT_EQ(owner->hitPoints, 10000);
    if (c.excluded) continue;

    // The set's index is saved now because the bolt is gone from the pool when the set is checked.
    const int set = bolt->Word(kWordTrailSet);
    int frames = 0;
    while (bolt->state == kActorLive && frames++ < 30) UpdateActors();
    EXPECT_EQ(bolt->state, kActorFree);
    EXPECT_LE(frames, 12);
    // The score was cleared only at the start of the case, so a second hit during the fade would
    // show here as -200000.
    EXPECT_EQ(gScoreThisFrame, c.score);
    EXPECT_EQ(gParticleSets[set].inUse, 0);
    EXPECT_EQ(gBillboardList->CountBillboards(), 0);
  }
}

TEST_F(LasersTest, TheTrailJitterTakesThreeUncountedDrawsPerGlow) {
  fighter->position = {0.0f, 0.0f, 500.0f};
  Actor* owner = SpawnActor(&ToughTargetType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  FireLaserBolt(owner, owner, 0.0f, 0.0f, 0.0f, 3.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0);
  for (int i = 0; i < 4; ++i) UpdateActors();
  // This check has to come before the call to NextRandom below, which may itself be counted.
  EXPECT_EQ(gRandomCallCount, 0);
  EXPECT_EQ(gBillboardList->CountBillboards(), 4);
  // Four frames make four glows of three draws, twelve in all. If the next number equals the one
  // found after reseeding and discarding twelve, the bolt took exactly that many from the shared
  // sequence, though the counter shows none.
  const int next = NextRandom();
  ReseedRandom();
  for (int i = 0; i < 12; ++i) DrawRandomUncounted();
  EXPECT_EQ(NextRandom(), next);
}

}  // namespace
