// Shots and charge bombs against targets placed by hand: damage, the blast's
// 92 frames, the throw and the score multiplier of destroyed enemies.
#include <cmath>

#include "engine/graphics/billboards.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/enemies/enemy_kit.h"
#include "game/player.h"
#include "game/player_shots.h"
#include "tests/game/play_harness.h"

using namespace shot_words;

namespace {

// Does nothing, so a target with this handler never acts on the damage it takes.
void UpdateTarget() {}
// With 10000 hit points the target outlasts a whole blast of 92 * 10 = 920, so its hit points
// never reach zero and cut the count of damaged frames short.
const ActorType TestToughEnemyType = {.category = kCategoryEnemy,
                                      .hitPoints = 10000,
                                      .damage = 10,
                                      .sphereRadius = 5.0f,
                                      .mass = 1000.0f,
                                      .handler = UpdateTarget};

class PlayerShotsTest : public PlayHarness {
 protected:
  // The globals set here carry over between tests. Each test therefore starts from a lone bomb in
  // angle mode 0, and changes only what it needs afterwards.
  void SetUp() override {
    PlayHarness::SetUp();
    gSpriteList->ResetSprites();
    gBillboardList->ResetBillboards();
    // The corners form a trapezoid: x runs to 160 either side at z -110, but only to 65 at z 110.
    gPlayfieldCorners[0] = {-160.0f, 0.0f, -110.0f, 1.0f};
    gPlayfieldCorners[1] = {160.0f, 0.0f, -110.0f, 1.0f};
    gPlayfieldCorners[2] = {-65.0f, 0.0f, 110.0f, 1.0f};
    gPlayfieldCorners[3] = {65.0f, 0.0f, 110.0f, 1.0f};
    gBombAngleMode = 0;
    gSalvoAngleMode = 0;
    gSalvoSize = 1;
    gShotCount = 0;
  }

  Actor* Target(const ActorType* type, Vec3 at) { return SpawnActor(type, at.x, at.y, at.z, nullptr, nullptr); }

  Actor* Bomb(Vec3 at, float speed = 6.0f) {
    Actor* b = SpawnActor(&ChargeBombType, at.x, at.y, at.z, nullptr, nullptr);
    // The speed is written after the spawn but before the next UpdateActors, so the bomb's first
    // frame already sees it.
    b->Word(kWordForwardSpeed) = speed;
    return b;
  }
};

TEST_F(PlayerShotsTest, TheBlastTakesTenHitPointsAFrameForNinetyTwoFrames) {
  Actor* target = Target(&TestToughEnemyType, {0.0f, 0.0f, -40.0f});
  Actor* bomb = Bomb({0.0f, 57.5f, 0.0f});
  int damagedFrames = 0;
  bool exploded = false;
  // The loop ends when the bomb's slot is freed. If that takes more than 200 frames, the state
  // check at the end fails instead of the test hanging.
  for (int frame = 0; frame < 200 && bomb->state != kActorFree; ++frame) {
    // Taken before the update, so the difference is the damage of this frame alone.
    const int32_t hp = target->hitPoints;
    UpdateActors();
    if (target->hitPoints < hp) {
      ++damagedFrames;
      EXPECT_EQ(hp - target->hitPoints, 10);
    }
    // The state is tested first because the words of a freed slot no longer speak for the bomb.
    // The local flag limits the radius and hidden checks to the first exploded frame.
    if (bomb->state != kActorFree && bomb->Word(kWordExploded) == 1 && !exploded) {
      exploded = true;
      EXPECT_FLOAT_EQ(bomb->sphereRadius, 65.0f);
      EXPECT_NE(bomb->flags & kFlagHidden, 0u);
    }
  }
  EXPECT_TRUE(exploded);
  EXPECT_EQ(damagedFrames, 92);
  EXPECT_EQ(target->hitPoints, 10000 - 920);
  EXPECT_EQ(bomb->state, kActorFree);
}

TEST_F(PlayerShotsTest, DestroyedEnemiesAreThrownByMassAndScoredBySalvo) {
  // Eight bombs in mode 0 and four in mode 1 both count as full and double the radius from 65 to
  // 130, but their multipliers differ, 2 against 3. The heavy enemy loses only the throw and the
  // spin; it still gets its multiplier.
  struct Case {
    const char* name;
    int32_t salvoSize, angleMode;
    const ActorType* type;
    float throwSpeed;
    int32_t multiplier;
    float radius;
  } cases[] = {
      {"single bomb", 1, 0, &TestEnemyType, 2.5f, 0, 65.0f},
      {"full salvo", 8, 0, &TestEnemyType, 4.0f, 2, 130.0f},
      {"full level salvo", 4, 1, &TestEnemyType, 4.0f, 3, 130.0f},
      {"too heavy to throw", 8, 0, &TestHeavyEnemyType, 0.0f, 2, 130.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves all the cases. Without this reset the last bomb, only three frames into
    // its 92, would go on hurting the next target.
    ResetActors(nullptr);
    ResetParticleSets();
    gSalvoSize = c.salvoSize;
    // The bomb is spawned directly rather than by a player's charge, so the salvo size and both
    // angle modes are set by hand, before it exists.
    gBombAngleMode = gSalvoAngleMode = c.angleMode;
    // Target and bomb share x and y, so the push can only run along z and its sign is easy to
    // check.
    Actor* target = Target(c.type, {0.0f, 10.0f, -3.0f});
    Actor* bomb = Bomb({0.0f, 10.0f, 0.0f});
    for (int frame = 0; frame < 3; ++frame) UpdateActors();  // 30 hit points: three blast frames
    EXPECT_FLOAT_EQ(bomb->sphereRadius, c.radius);
    EXPECT_EQ(target->hitPoints, 0);
    EXPECT_NEAR(Vec3Length(target->velocity), c.throwSpeed, 1e-5f);
    if (c.throwSpeed > 0.0f) {
      EXPECT_LT(target->velocity.z, 0.0f);  // away from the blast
    }
    EXPECT_EQ(target->Word(kWordMultiplier), c.multiplier);
    EXPECT_FLOAT_EQ(target->spin.x, c.throwSpeed > 0.0f ? -2.0f : 0.0f);
  }
}

TEST_F(PlayerShotsTest, AnEnemyStraightBelowTheBlastIsThrownUpWithoutSpin) {
  // The target differs from the bomb in height only. The horizontal offset is zero, and
  // normalising a zero vector would divide 0 by 0 and give NaN.
  Actor* target = Target(&TestEnemyType, {0.0f, 0.0f, 0.0f});
  Bomb({0.0f, 3.0f, 0.0f});
  for (int frame = 0; frame < 3; ++frame) UpdateActors();
  ASSERT_EQ(target->hitPoints, 0);
  EXPECT_FALSE(std::isnan(target->spin.x) || std::isnan(target->spin.z));
  EXPECT_EQ(target->spin.x, 0.0f);
  EXPECT_EQ(target->spin.z, 0.0f);
  EXPECT_GT(target->velocity.y, 0.0f);
  // NaN survives further arithmetic, so the rotation is checked as well as the spin.
  EXPECT_FALSE(std::isnan(target->rotation.x));
}

TEST_F(PlayerShotsTest, ADeadActorFirstInSlotOrderShieldsTheOthers) {
  // Spawned first, to take the earlier slot. Both targets are close to the bomb, and the live one
  // stands where the throw test loses 30 hit points in three frames, so five frames would show any
  // damage.
  Actor* dead = Target(&TestEnemyType, {0.0f, 10.0f, -2.0f});
  dead->hitPoints = 0;
  Actor* live = Target(&TestEnemyType, {0.0f, 10.0f, -3.0f});
  Bomb({0.0f, 10.0f, 0.0f});
  for (int frame = 0; frame < 5; ++frame) UpdateActors();
  EXPECT_EQ(live->hitPoints, 30);
}

TEST_F(PlayerShotsTest, AShotHitsOneActorAndEndsAFrameLater) {
  Actor* target = Target(&TestEnemyType, {0.0f, 0.0f, -6.0f});
  // 25 leaves 15 after one hit of 10 and would leave 5 after two, so a second hit can't be hidden
  // by reaching zero.
  target->hitPoints = 25;
  Actor* shot = SpawnActor(&PlayerShotType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  // The shot did not come from a volley, so it is counted by hand; the count must return to 0 when
  // the shot is freed.
  gShotCount = 1;
  UpdateActors();  // touches the target in its first frame
  EXPECT_EQ(target->hitPoints, 15);
  EXPECT_EQ(shot->state, kActorLive);
  UpdateActors();
  EXPECT_EQ(shot->state, kActorFree);
  EXPECT_EQ(gShotCount, 0);
  EXPECT_EQ(target->hitPoints, 15);
}

TEST_F(PlayerShotsTest, ALevelBombThatTouchesNothingLeavesWithoutExploding) {
  gBombAngleMode = 1;
  // 27 is the speed of the last bomb in a full salvo of eight.
  Actor* bomb = Bomb({0.0f, 10.0f, 0.0f}, 27.0f);
  bool exploded = false;
  for (int frame = 0; frame < 20 && bomb->state != kActorFree; ++frame) {
    UpdateActors();
    // An explosion can't slip by between checks: a blast lasts 92 frames, so the bomb would still
    // hold its slot when these 20 run out.
    exploded = exploded || (bomb->state != kActorFree && bomb->Word(kWordExploded) == 1);
  }
  EXPECT_FALSE(exploded);
  EXPECT_EQ(bomb->state, kActorFree);
}

}  // namespace
