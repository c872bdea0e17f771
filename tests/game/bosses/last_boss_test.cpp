/*
 * Runs the last boss frame by frame through its life: approach, alternating holds and attacks,
 * then either sinking after death or escaping when the stage report opens. Tests that need a
 * fighting boss spawn it in slot 10 and run the approach out first. They then write straight into
 * its words (hit points, countdown, pattern, thrust) to reach a case quickly, run frames and read
 * back the same words, the two turrets' words and the stage globals. The boss, turrets and beams
 * share one actor pool, whose slot order decides who acts first in a frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/actor_types.h"
#include "game/bosses/heavy_boss.h"
#include "game/bosses/last_boss.h"
#include "game/bosses/stage_boss.h"
#include "game/enemies/lasers.h"
#include "game/hud.h"
#include "game/play_scene.h"
#include "game/stage_script.h"
#include "tests/game/bosses/stage_boss_fixture.h"

using namespace boss_words;
using namespace heavy_words;
using namespace last_boss_words;

namespace {

class LastBossTest : public StageBossTest {
 protected:
  // Runs the approach; the boss is then in its first hold step.
  Actor* SpawnFighting() {
    // The height and depth given here do not last: the approach sets its own on the first frame.
    Actor* b = SpawnAt(&LastBossType, 10, {20.0f, 0.0f, 0.0f});
    EXPECT_GT(RunUntil([&] { return b->step == kHold; }, 1000), 0) << "the approach never ended";
    return b;
  }

  Actor* Turret(const Actor* b, int index) const { return b->Word(index == 1 ? kWordTurret1 : kWordTurret2); }
};

// The hold steers for the point 100 ahead of the rig, on the frames whose
// coin falls even: at cruise thrust (0.16) from beyond 100 units, easing in
// within them (distance / 100 x 1.6 x 0.1). A fight without charges never
// strays that far, so the traced runs do not hold the cruise.
TEST_F(LastBossTest, HoldCruisesFromBeyondAHundredUnitsAndEasesInWithin) {
  Actor* b = SpawnFighting();
  // 101 and 99 bracket the switch at 100 units. Expected thrusts are 0.16 for 150 and 101, 99 /
  // 100 x 1.6 x 0.1 = 0.1584 for 99, and 0.08 for 50.
  for (const float d : {150.0f, 101.0f, 99.0f, 50.0f}) {
    bool retargeted = false;
    for (int f = 0; f < 40 && !retargeted; ++f) {
      b->Word(kWordCountdown) = 100;  // stays in the hold
      // Put back before every frame, so that the distance is still exactly d when the coin at last
      // falls even. Taking off sphereCenter measures d from the centre of the boss's sphere
      // instead of its origin.
      b->position = BossPointAhead(100.0f) + Vec3Normalize(RigBackward()) * d - b->sphereCenter;
      b->velocity = {};
      // A marker no expected thrust can equal: if it is still there after the frame, the boss did
      // not steer.
      b->Word(kWordThrust) = -1.0f;
      RunFrames(1);
      retargeted = b->Word(kWordThrust) != -1.0f;
    }
    ASSERT_TRUE(retargeted) << d;
    ASSERT_EQ(b->step, kHold);
    EXPECT_NEAR(b->Word(kWordThrust), d > 100.0f ? 0.16f : d / 100.0f * 1.6f * 0.1f, 1e-4f) << d;
  }
}

TEST_F(LastBossTest, ApproachesFromBehindInvulnerableThenTakesItsPlaceAhead) {
  Actor* b = SpawnAt(&LastBossType, 10, {20.0f, 0.0f, 0.0f});
  RunFrames(1);
  // The mark goes up on the first frame, long before any death; the report clears it again.
  EXPECT_EQ(gLastBossDown, 1);
  EXPECT_EQ(gWaveHold, 1);
  EXPECT_FLOAT_EQ(b->position.y, 110.0f);
  EXPECT_FLOAT_EQ(b->position.z, gPlayfieldCorners[2].z + 300.0f);
  for (int i = 1; i <= 2; ++i) {
    const Actor* t = Turret(b, i);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type, &LastBossTurretType);
    // Later slots take their turn after the boss in the same frame, so a turret reacts at once to
    // what the boss has just done.
    EXPECT_GT(ActorSlot(t), ActorSlot(b));
    EXPECT_EQ(t->Word(kWordTurretParent), b);
    EXPECT_EQ(t->Word(kWordTurretIndex), i);
  }
  const float farZ = gPlayfieldCorners[0].z;
  while (b->step == kApproach) {
    EXPECT_EQ(b->hitPoints, -1);
    EXPECT_EQ(CountActorsOfType(&BossGaugeType), 0);
    // The toggle turns to 1 once the boss is more than 500 beyond the far corners.
    EXPECT_EQ(b->Word(kWordToggle), b->position.z < farZ - 500.0f ? 1 : 0);
    RunFrames(1);
  }
  EXPECT_EQ(b->step, kHold);
  EXPECT_EQ(b->hitPoints, 200000);
  EXPECT_FLOAT_EQ(b->position.y, 60.0f);
  // Re-placed 325 ahead of the rig; the frame's velocity comes after.
  EXPECT_NEAR(b->position.z, rig->position.z - 325.0f, 0.5f);
  const Actor* gauge = FindActorByType(&BossGaugeType);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->Word(hud_words::kWordMaxHitPoints), 200000);
  for (const RefWord& w : kWordExhausts) EXPECT_EQ(b->Word(w)->type, &ExhaustEmitterType);
}

TEST_F(LastBossTest, AttackPatternsGrowWithLostHitPoints) {
  struct Case {
    int hitPoints;
    std::vector<int> patterns;
  };
  // Pattern 2 joins the cycle at exactly 150000 hit points and pattern 3 at 100000. Each cycle
  // starts at 1 and ends with 0.
  const Case cases[] = {
      {150001, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
      {150000, {1, 2, 0, 1, 2, 0, 1, 2, 0, 1}},
      {100000, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    // The reset also clears away the fighter and the rig, so both are spawned again in their slots
    // before the next boss needs them.
    ResetActors(nullptr);
    sprites.ResetSprites();
    gPlayerActor = SpawnActor(&playerType, 0.0f, 60.0f, 0.0f, nullptr, &gActors[kActorCount - 1]);
    rig = SpawnActor(&rigType, 0.0f, 0.0f, -100.0f, nullptr, &gActors[kActorCount - 3]);
    gCameraRig = rig;
    Actor* b = SpawnFighting();
    std::vector<int> seen;
    int previous = b->step;
    for (int f = 0; f < 20000 && seen.size() < c.patterns.size(); ++f) {
      // Written before every frame to keep the boss in the hit point range under test.
      b->hitPoints = c.hitPoints;
      RunFrames(1);
      // Only the change into the attack step counts, so an attack lasting several frames is noted
      // once.
      if (b->step == kAttack && previous != kAttack) {
        seen.push_back(b->Word(kWordPattern));
        // The attack lasts 240 to 419 frames, 240 to 599 for the turret
        // lasers; one is already counted off.
        const int most = b->Word(kWordPattern) == 3 ? 598 : 418;
        EXPECT_GE(b->Word(kWordCountdown), 239);
        EXPECT_LE(b->Word(kWordCountdown), most);
        b->Word(kWordCountdown) = 2;  // short attacks: the test is about their order
      }
      // Cuts the hold short too; a countdown already at 1 or below is left to run out by itself.
      if (b->step == kHold && b->Word(kWordCountdown) > 1) b->Word(kWordCountdown) = 1;
      previous = b->step;
    }
    EXPECT_EQ(seen, c.patterns) << c.hitPoints;
  }
}

TEST_F(LastBossTest, TurretsLaunchBeamsOnOrderInTurnAndHoldTheirAimWhileFiring) {
  Actor* b = SpawnFighting();
  Actor* t1 = Turret(b, 1);
  Actor* t2 = Turret(b, 2);
  // The order protocol, turret by turret.
  for (Actor* t : {t1, t2}) {
    // State 1 is the order; the turret answers within the frame by spawning its beam and moving to
    // 2.
    t->Word(kWordTurretFireState) = 1;
    RunFrames(1);
    EXPECT_EQ(t->Word(kWordTurretFireState), 2);
    Actor* beam = nullptr;
    for (Actor& a : gActors) {
      if (a.state == kActorLive && a.type == &LastBossLaserBeamType && a.Word(laser_words::kWordTurret) == t) beam = &a;
    }
    ASSERT_NE(beam, nullptr);
    EXPECT_GT(ActorSlot(beam), ActorSlot(t));
    // The muzzles mirror each other: x is 15 for turret 1 and -15 for turret 2.
    const float side = t == t1 ? 1.0f : -1.0f;
    EXPECT_FLOAT_EQ(beam->Vec(laser_words::kWordMuzzle).x, 15.0f * side);
    EXPECT_FLOAT_EQ(beam->Vec(laser_words::kWordMuzzle).y, 0.0f);
    EXPECT_FLOAT_EQ(beam->Vec(laser_words::kWordMuzzle).z, -184.0f);
  }
  // A firing turret keeps its aim.
  t1->Word(kWordTurretFireState) = 3;
  t1->spin.y = 0.0f;
  // Far off to the side, so that a turret still aiming would have to turn.
  gPlayerActor->position = {200.0f, 60.0f, -300.0f};
  for (int f = 0; f < 5; ++f) {
    const float spin = t1->spin.y;
    RunFrames(1);
    // Restored after each frame, so that the next one also starts with the turret firing.
    t1->Word(kWordTurretFireState) = 3;
    EXPECT_FLOAT_EQ(t1->spin.y, spin);
  }

  // Pattern 3 orders turret 1 first, then turret 2 sixty frames later.
  for (Actor* t : {t1, t2}) t->Word(kWordTurretFireState) = 0;
  // The step is forced without passing through the hold, so the words an attack relies on are all
  // set by hand. A countdown of 500 outlasts the 130 frames watched.
  b->step = kAttack;
  b->Word(kWordPattern) = 3;
  b->Word(kWordToggle) = 0;
  b->Word(kWordOrderTimer) = 0;
  b->Word(kWordCountdown) = 500;
  std::vector<std::pair<int, int>> orders;  // (frame, turret index)
  for (int f = 0; f < 130; ++f) {
    const int s1 = t1->Word(kWordTurretFireState);
    const int s2 = t2->Word(kWordTurretFireState);
    RunFrames(1);
    // The boss's order and the turret's answer fall in one frame, so the test looks for the
    // arrival at 2 and not for the order itself.
    if (s1 != 2 && t1->Word(kWordTurretFireState) == 2) orders.push_back({f, 1});
    if (s2 != 2 && t2->Word(kWordTurretFireState) == 2) orders.push_back({f, 2});
  }
  // Orders 60 frames apart leave room for three in 130 frames; the third shows the turn going back
  // to turret 1.
  ASSERT_GE(orders.size(), 3u);
  EXPECT_EQ(orders[0].second, 1);
  EXPECT_EQ(orders[1].second, 2);
  EXPECT_EQ(orders[1].first - orders[0].first, 60);
  EXPECT_EQ(orders[2].second, 1);
}

TEST_F(LastBossTest, DeathSinksBlastsPaysOnceAndEndsTheStageAtTheRelease) {
  Actor* b = SpawnFighting();
  Actor* t1 = Turret(b, 1);
  Actor* t2 = Turret(b, 2);
  b->Word(kWordMultiplier) = 3;
  b->hitPoints = 0;
  RunFrames(1);
  EXPECT_EQ(gStageBossDown, 1);
  EXPECT_EQ(b->step, kSinking);
  int paid = 0;
  int released = -1;
  for (int f = 1; f < 3000 && released < 0; ++f) {
    const int before = PopupPoints();
    RunFrames(1);
    if (PopupPoints() != before) {
      ++paid;
      int multiplier = 0;
      // The popup carries the plain score and the multiplier separately: 2400000 and 3, not
      // 7200000.
      EXPECT_EQ(PopupPoints(&multiplier), 2400000);
      EXPECT_EQ(multiplier, 3);
    }
    if (Gone(b)) {
      released = f;
    } else {
      // The stage must play on through the sinking and the blasts; only the release may end it.
      EXPECT_EQ(gStageState, kStagePlaying);
    }
  }
  EXPECT_EQ(paid, 1);
  ASSERT_GT(released, 0);
  EXPECT_EQ(gStageState, kStageEnding);
  EXPECT_EQ(gLastBossDown, 1);
  // The turrets see their owner gone and leave on the next frame.
  EXPECT_EQ(t1->step, kTurretRelease);
  EXPECT_EQ(t2->step, kTurretRelease);
  RunFrames(1);
  EXPECT_EQ(t1->state, kActorFree);
  EXPECT_EQ(t2->state, kActorFree);
}

TEST_F(LastBossTest, TheReportSendsItAwayAndClearsTheLastBossMark) {
  Actor* b = SpawnFighting();
  RunFrames(30);
  gStageState = kStageReport;
  RunFrames(2);
  EXPECT_EQ(b->hitPoints, -1);
  EXPECT_EQ(b->Word(kWordScore), 0);
  EXPECT_EQ(b->step, kEscape);
  EXPECT_EQ(gLastBossDown, 0);
  // Counted from here, after the two frames already run since the report began.
  EXPECT_EQ(RunUntil([&] { return Gone(b); }, 1300), 1201);
  EXPECT_EQ(PopupPoints(), 0);
  // Unlike a death, the escape leaves the stage state alone.
  EXPECT_EQ(gStageState, kStageReport);
}

}  // namespace
