/*
 * Drives the battleship boss through its entry, fight, death and exit one frame at a time, and
 * checks what it does to its three turrets, the scroll and wave globals, the score popup and the
 * count of random draws. The tests spawn the hull in a fixed slot, step the field with RunFrames
 * and read the results back from the actor pool and the globals. Most of them start from
 * SpawnFighting, then overwrite the hull's hit points or attack timer to bring on the phase they
 * need. The hull's models have to be registered before it is spawned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/spline.h"
#include "engine/system/random.h"
#include "game/bosses/battleship.h"
#include "game/enemies/lasers.h"
#include "game/hud.h"
#include "tests/game/bosses/boss_fixture.h"

using namespace boss_words;
using namespace mid_boss_words;
using namespace battleship_words;

namespace {

// The turrets are expected in slots above this one, so within a pass they run after the hull and
// can react to what it wrote in the same frame.
constexpr int kHullSlot = 10;

class BattleshipTest : public BossFieldTest {
 protected:
  void SetUp() override {
    BossFieldTest::SetUp();
    // Models are added after the base set-up; a test that calls ResetField adds them again before
    // it spawns another hull.
    AddBattleshipModels(10, 15);
    gPlayerActor->position = {0.0f, 60.0f, 60.0f};
    LookAway();
  }
  // The camera looks away from the field, so that the turrets never have the
  // screen position they need to fire.
  static void LookAway() { gViewMatrix = MatrixLookAtRH({0.0f, 60.0f, -2000.0f}, {0.0f, 60.0f, -3000.0f}, {0, 1, 0}); }

  // Collects both turret types in slot order, so index 0 to 2 is also the order of their turns.
  // The pointers are pool slots: they stay readable after a release, but the slot may then hold
  // another actor.
  std::vector<Actor*> Turrets() const {
    std::vector<Actor*> found;
    for (Actor& a : gActors) {
      if (a.state == kActorLive && (a.type == &BattleshipTurretType || a.type == &BattleshipLaserTurretType)) {
        found.push_back(&a);
      }
    }
    return found;
  }

  // The hull after its 450-frame entry and the hand-over turn: fighting.
  Actor* SpawnFighting() {
    Actor* s = SpawnAt(&BattleshipType, kHullSlot, {0.0f, 0.0f, -500.0f});
    RunFrames(451);
    return s;
  }
};

TEST_F(BattleshipTest, TurretsRideTheHullInTheEntryWhichStopsTheScrollFromFrame370) {
  Actor* s = SpawnAt(&BattleshipType, kHullSlot, {0.0f, 0.0f, -500.0f});
  gStageState = kStageEnding;  // no shots: only the draws of the turrets count
  RunFrames(1);
  EXPECT_EQ(gWaveHold, 1);
  EXPECT_EQ(s->hitPoints, -1);
  std::vector<Actor*> turrets = Turrets();
  ASSERT_EQ(turrets.size(), 3u);
  const ActorType* kinds[3] = {&BattleshipTurretType, &BattleshipLaserTurretType, &BattleshipTurretType};
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(ActorSlot(turrets[i]), kHullSlot);  // after the hull in slot order
    EXPECT_EQ(turrets[i]->type, kinds[i]);
    EXPECT_EQ(turrets[i]->Word(kWordTurretIndex), i + 1);
    EXPECT_EQ(turrets[i]->Word(kWordTurretParent), s);
    EXPECT_EQ(turrets[i]->drawModeSource, s);
  }
  const Vec3 seats[3] = {{0.0f, 20.0f, -70.0f}, {0.0f, 20.0f, -35.0f}, {0.0f, 20.0f, 60.0f}};
  // One frame has already run, so t starts at 2 and matches the path's own time. The arming flips
  // between t = 369 (still 0) and t = 370 (1).
  for (int t = 2; t <= 450; ++t) {
    const int draws = gRandomCallCount;
    RunFrames(1);
    ASSERT_EQ(gBattleshipPath.time, t);
    EXPECT_EQ(gRandomCallCount - draws, 3) << t;  // one per turret, every frame
    const bool armed = t >= 370;
    EXPECT_EQ(s->Word(kWordTurretsArmed), armed ? 1 : 0) << t;
    EXPECT_EQ(gScrollSpeedMode, armed ? 1 : 0) << t;
    for (int i = 0; i < 3; ++i) {
      // The seat offset is turned by the hull's matrix without its translation, so the hull's
      // position is added separately.
      const Vec3 seat = s->position + Vec3TransformNormal(seats[i], s->world);
      EXPECT_NEAR(turrets[i]->position.x, seat.x, 1e-3f);
      EXPECT_NEAR(turrets[i]->position.z, seat.z, 1e-3f);
      EXPECT_EQ(turrets[i]->Word(kWordTurretPermission), armed ? 1 : 0);
    }
  }
  // The curve ends broadside at rig + (0, 30, -105), indestructible still.
  EXPECT_EQ(s->step, kHandOver);
  EXPECT_NEAR(s->position.z, rig->position.z - 105.0f, 1e-3f);
  EXPECT_NEAR(s->position.y, 30.0f, 1e-3f);
  EXPECT_FLOAT_EQ(s->rotation.y, 90.0f);
  EXPECT_EQ(s->hitPoints, -1);
  // The single hand-over frame turns the indestructible -1 into real hit points and brings up the
  // gauge that is tied to this hull.
  RunFrames(1);
  EXPECT_EQ(s->step, kFight);
  EXPECT_EQ(s->hitPoints, 60000);
  const Actor* gauge = FindActorByType(&BossGaugeType);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->Word(kWordOwner), s);
  EXPECT_EQ(gauge->Word(hud_words::kWordMaxHitPoints), 60000);
}

// Runs the same countdown in both stage states: the draws must be equal, while the three missiles
// appear only during play.
TEST_F(BattleshipTest, AFightFrameDrawsThreeForTheTurretsAndTwoMoreWhenTheTimerRunsOut) {
  for (const int stage : {kStagePlaying, kStageEnding}) {
    ResetField({0.0f, 60.0f, 60.0f});
    AddBattleshipModels(10, 15);
    Actor* s = SpawnFighting();
    ASSERT_EQ(s->step, kFight);
    gStageState = stage;
    ASSERT_EQ(s->Word(kWordAttackTimer), 30);
    // The timer starts at 30, so frames 1 to 30 only count down and frame 31 finds it run out: 3
    // turret draws + 2 = 5.
    for (int f = 1; f <= 31; ++f) {
      const int draws = gRandomCallCount;
      RunFrames(1);
      // The timer draws R(30) and a choice that changes nothing.
      EXPECT_EQ(gRandomCallCount - draws, f == 31 ? 5 : 3) << f;
      EXPECT_EQ(CountActorsOfType(&Missile1Type), f == 31 && stage == kStagePlaying ? 3 : 0) << f;
    }
    // The new delay is 90 plus a draw of 0 to 29, hence 90 to 119.
    EXPECT_GE(s->Word(kWordAttackTimer), 90);
    EXPECT_LE(s->Word(kWordAttackTimer), 119);
  }
}

TEST_F(BattleshipTest, TenBlastsFiveFramesApartPayOnceAndTheReleaseResumesTheScroll) {
  Actor* s = SpawnFighting();
  ASSERT_EQ(gScrollSpeedMode, 1);
  // Pushed far beyond the length of the test, so that no attack falls into the death sequence.
  s->Word(kWordAttackTimer) = 10000;
  s->Word(kWordMultiplier) = 2;
  s->hitPoints = 0;
  const float y = s->position.y;
  std::vector<int> blastAges;
  int explosions = CountActorsOfType(&ExplosionType);
  for (int f = 0; f < 80 && s->Word(kWordDying) == 0; ++f) {
    // Read before the frame, because the frame itself advances the age; this is the value that
    // must be a multiple of 5.
    const int age = s->age;
    RunFrames(1);
    const int now = CountActorsOfType(&ExplosionType);
    if (now > explosions) {
      blastAges.push_back(age);
      // Nothing is paid for blasts one to nine; the whole sum comes with the tenth.
      EXPECT_EQ(PopupPoints(), blastAges.size() < 10 ? 0 : 800000);
    }
    // The baseline follows the count down as well, so explosions that end do not hide a later
    // blast.
    explosions = now;
  }
  ASSERT_EQ(blastAges.size(), 10u);
  for (int age : blastAges) EXPECT_EQ(age % 5, 0);
  // Ten blasts have nine gaps: 9 * 5 = 45 frames.
  EXPECT_EQ(blastAges[9] - blastAges[0], 45);
  int multiplier = 0;
  EXPECT_EQ(PopupPoints(&multiplier), 800000);
  EXPECT_EQ(multiplier, 2);
  // It blinks in place for 40 frames, then leaves with its turrets.
  int frames = 0;
  // The type is checked too, since a released slot can be taken by another actor. The body tests
  // the state before each frame, so the releasing frame, the 41st, is judged only after the loop.
  while (s->state == kActorLive && s->type == &BattleshipType && frames < 100) {
    ASSERT_EQ(Turrets().size(), 3u) << frames;
    EXPECT_FLOAT_EQ(s->position.y, y);
    EXPECT_EQ(gScrollSpeedMode, 1);
    EXPECT_EQ(gWaveHold, 1);
    RunFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 41);
  EXPECT_EQ(Turrets().size(), 0u);  // released in the hull's own last frame
  EXPECT_EQ(gScrollSpeedMode, 0);
  EXPECT_EQ(gWaveHold, 0);
  EXPECT_EQ(gBattleshipPath.spline, nullptr);
  // The same sum as before the release shows that leaving pays nothing more.
  EXPECT_EQ(PopupPoints(), 800000);
}

TEST_F(BattleshipTest, OnTheHullsLastFrameItsTurretsLeaveWithItStillDrawnInItsMode) {
  Actor* s = SpawnFighting();
  s->Word(kWordAttackTimer) = 10000;
  s->hitPoints = 0;
  // Stops as soon as the step is set, while the hull still has its releasing turn ahead of it.
  for (int f = 0; f < 200 && s->step != kRelease; ++f) RunFrames(1);
  ASSERT_EQ(s->step, kRelease);
  ASSERT_EQ(s->state, kActorLive);  // released on its next turn
  const std::vector<Actor*> turrets = Turrets();
  ASSERT_EQ(turrets.size(), 3u);
  for (const Actor* t : turrets) {
    EXPECT_EQ(t->step, kTurretRelease);
    EXPECT_EQ(t->drawModeSource, s);  // they flash and blink with the wreck to the end
  }
  RunFrames(1);
  EXPECT_EQ(Turrets().size(), 0u);
}

TEST_F(BattleshipTest, ASurvivorLeavesOnTheExitCurveDisarmedAndPaysNothing) {
  Actor* s = SpawnFighting();
  s->hitPoints = 45000;
  RunFrames(1679);
  ASSERT_EQ(s->step, kFight);
  // Kept before the exit frame, which overwrites the hit points with -1; the old strength is then
  // found in the flash timer.
  const int strength = s->hitPoints;
  RunFrames(1);
  EXPECT_EQ(s->step, kExit);
  EXPECT_EQ(s->hitPoints, -1);
  EXPECT_EQ(s->flashTimer, strength);
  EXPECT_EQ(s->Word(kWordTurretsArmed), 0);
  // The turrets read the disarming in the same frame: a live beam shrinks.
  for (const Actor* t : Turrets()) EXPECT_EQ(t->Word(kWordTurretPermission), 0);
  int frames = 0;
  while (s->state == kActorLive && s->type == &BattleshipType && frames < 400) {
    ASSERT_EQ(Turrets().size(), 3u);
    EXPECT_EQ(gScrollSpeedMode, 1);  // stopped until the release
    RunFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 301);  // 300 frames on the exit curve, then the release
  EXPECT_EQ(Turrets().size(), 0u);
  EXPECT_EQ(gScrollSpeedMode, 0);
  EXPECT_EQ(gWaveHold, 0);
  EXPECT_EQ(PopupPoints(), 0);
}

TEST_F(BattleshipTest, ATurretWhoseHullSlotWasTakenOverLeavesWithoutTouchingIt) {
  Actor* s = SpawnFighting();
  std::vector<Actor*> turrets = Turrets();
  ASSERT_EQ(turrets.size(), 3u);
  const Vec3 before = turrets[0]->position;
  // The hull's slot now holds another actor.
  FreeActor(s);
  // The search starts at the slot just freed, so the newcomer gets the very address the turrets
  // still hold as their parent.
  Actor* newcomer = SpawnActor(&rigType, 5.0f, 5.0f, 5.0f, nullptr, s);
  ASSERT_EQ(newcomer, s);
  // Sets the word a turret would read as its hull's arming, so one that went by the pointer alone
  // would carry on as if armed.
  newcomer->Word(kWordTurretsArmed) = 1;
  const int draws = gRandomCallCount;
  RunFrames(1);
  EXPECT_EQ(gRandomCallCount, draws);  // a turret without its hull draws nothing
  for (const Actor* t : turrets) {
    EXPECT_EQ(t->step, kTurretRelease);
    // The link is dropped here, unlike on the hull's own last frame, so the turrets do not take
    // their draw mode from a stranger.
    EXPECT_EQ(t->drawModeSource, nullptr);
  }
  EXPECT_FLOAT_EQ(turrets[0]->position.z, before.z);
  RunFrames(1);
  EXPECT_EQ(Turrets().size(), 0u);
}

TEST_F(BattleshipTest, OnScreenTheMiddleTurretFiresItsBeamAndTheOthersBolts) {
  Actor* s = SpawnFighting();
  // Undoes the camera of the set-up: the turrets need a screen position before they fire.
  LookAt(s->position);
  gPlayerActor->position = {0.0f, 60.0f, s->position.z + 200.0f};
  s->Word(kWordAttackTimer) = 10000;
  Actor* beam = nullptr;
  int bolts = 0;
  for (int f = 0; f < 1200 && (beam == nullptr || bolts == 0); ++f) {
    RunFrames(1);
    if (beam == nullptr) beam = FindActorByType(&LaserBeamType);
    // Adds the live bolts of each frame, so one bolt is counted many times; only zero or not zero
    // matters.
    bolts += CountActorsOfType(&LaserBoltType);
  }
  ASSERT_NE(beam, nullptr);
  Actor* laser = FindActorByType(&BattleshipLaserTurretType);
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(beam->Word(laser_words::kWordTurret), laser);
  EXPECT_GT(ActorSlot(beam), ActorSlot(laser));
  EXPECT_EQ(laser->Word(kWordTurretFireState), 1);
  EXPECT_GT(bolts, 0);
  // While its beam lives the laser turret holds its aim.
  const float spin = laser->spin.y;
  RunFrames(1);
  // The beam may end in this very frame, and only while it lives must the spin be the old one
  // times the damping, with no steering added.
  if (beam->state == kActorLive && beam->type == &LaserBeamType) {
    EXPECT_FLOAT_EQ(laser->spin.y, spin * gMotionDamping);
  }
}

}  // namespace
