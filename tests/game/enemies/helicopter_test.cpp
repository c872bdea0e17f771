/*
 * Runs the two helicopter types through the real actor pool a frame at a time and checks the
 * traces they leave: their own words, the billboard list, the random-call count, the explosion
 * actor and the score popups. Tests that overwrite a helicopter's hit points or speed factor run
 * one frame first, in which it sets itself up. Tests that loop over cases empty the pool at the
 * start of each pass, and reseed where random gates decide the outcome, so that one pass cannot
 * influence the next. The stage state selects the behaviour under test: ending leaves only the
 * flight, report forces the death.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "engine/graphics/billboards.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/effects/explosions.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/helicopters.h"
#include "tests/game/enemies/play_field_fixture.h"

using namespace enemy_words;
using namespace helicopter_words;

namespace {

class HelicopterTest : public PlayFieldTest {};

TEST_F(HelicopterTest, SetUpTakesFourBladesAndSpinsThemFlatAboutTheUpAxis) {
  Actor* h = SpawnAt(&Helicopter1Type, 10, {0.0f, 0.0f, -200.0f}, 200.0f);
  const int before = list.CountBillboards();
  RunFrames(1);
  ASSERT_EQ(h->state, kActorLive);
  EXPECT_EQ(list.CountBillboards(), before + 4);
  EXPECT_FLOAT_EQ(h->position.y, 60.0f);
  EXPECT_EQ(h->Word(kWordVariant), 1);
  EXPECT_EQ(h->Word(kWordScore), 30000);
  EXPECT_EQ(h->Word(kWordShadow)->type, &ShadowType);
  EXPECT_EQ(h->Word(kWordShadow)->Word(kWordOwner), h);
  EXPECT_FLOAT_EQ(h->Word(kWordRotorAngle), 293.0f);  // 0 - 67 + 360
  // The blades are placed with the angle from before this turn's step: the word already holds 293
  // while blade 0 still shows 0. Blade 0 shows 293 only after the next frame.
  for (int i = 0; i < 4; ++i) {
    const Billboard& b = list.billboards[h->Word(kWordFirstBlade.Offset(i))];
    EXPECT_FLOAT_EQ(b.rotation, 90.0f * static_cast<float>(i));
    EXPECT_EQ(b.orientation, kBillboardFaceDirection);
    EXPECT_EQ(b.destBlend, 2);
    // Row 1 of the world matrix is the body's up axis, so the rotor disc tilts with the body
    // instead of staying level with the ground.
    EXPECT_FLOAT_EQ(b.direction.x, h->world.m[1][0]);
    EXPECT_FLOAT_EQ(b.direction.y, h->world.m[1][1]);
    EXPECT_FLOAT_EQ(b.direction.z, h->world.m[1][2]);
    // The hub: 5 above the origin through the world of this frame.
    EXPECT_NEAR(b.position.y, 5.0f * h->world.m[1][1] + h->world.m[3][1], 1e-4f);
  }
  RunFrames(1);
  EXPECT_FLOAT_EQ(list.billboards[h->Word(kWordFirstBlade)].rotation, 293.0f);
}

// Three billboards are left for four blades, so the set-up fails on the last one. The final count
// equals the count before the spawn only if the three blades already taken were handed back.
TEST_F(HelicopterTest, FullBillboardListReleasesItAndGivesBackTheBladesTaken) {
  while (list.CountBillboards() < kBillboardCapacity - 3) list.SpawnBillboard(nullptr, &gRotorBladeFrame, 1, 0);
  SpawnAt(&Helicopter2Type, 10, {0.0f, 0.0f, -200.0f});
  RunFrames(1);
  EXPECT_EQ(CountActorsOfType(&Helicopter2Type), 0);
  EXPECT_EQ(CountActorsOfType(&ShadowType), 0);
  EXPECT_EQ(list.CountBillboards(), kBillboardCapacity - 3);
}

TEST_F(HelicopterTest, OutsidePlayTwoDrawsAFrameAndTheSpeedFactorEasesBackInTenFrames) {
  gStageState = kStageEnding;
  Actor* h = SpawnAt(&Helicopter1Type, 10, {0.0f, 0.0f, -200.0f});
  RunFrames(1);
  // From a forced 0 the factor gains 0.1 a frame: 0.1 after frame 1, 0.9 after frame 9, then 1
  // from frame 10 on. Frames 11 and 12 show that it stops there.
  h->Word(kWordSpeedFactor) = 0.0f;
  for (int frame = 1; frame <= 12; ++frame) {
    const int draws = gRandomCallCount;
    RunFrames(1);
    EXPECT_EQ(gRandomCallCount - draws, 2);  // the fire gate and the heading gate
    EXPECT_NEAR(h->Word(kWordSpeedFactor), frame < 10 ? 0.1f * static_cast<float>(frame) : 1.0f, 1e-5f) << frame;
  }
}

TEST_F(HelicopterTest, ReportStateExplodesItWithoutScoreAndItSinksBlinkingForEightFrames) {
  Actor* h = SpawnAt(&Helicopter1Type, 10, {0.0f, 0.0f, -200.0f});
  RunFrames(1);
  int blades[4];
  // The billboard indices are copied while the helicopter is live, because its words cannot be
  // relied on once its slot has been released.
  for (int i = 0; i < 4; ++i) blades[i] = h->Word(kWordFirstBlade.Offset(i));
  gStageState = kStageReport;
  const int draws = gRandomCallCount;
  RunFrames(1);
  EXPECT_EQ(h->hitPoints, 0);
  EXPECT_EQ(h->Word(kWordDying), 1);
  // The fire gate, the heading gate, the explosion's spin, and 15 pieces of
  // debris of seven draws each, with one more each inside SpawnDebris for
  // the kind of piece (no debris model is loaded here, so none is made).
  EXPECT_EQ(gRandomCallCount - draws, 3 + 15 * (7 + 1));
  const Actor* e = FindActorByType(&ExplosionType);
  ASSERT_NE(e, nullptr);
  EXPECT_FLOAT_EQ(e->Word(explosion_words::kWordSize), 16.0f);
  EXPECT_FLOAT_EQ(e->Word(explosion_words::kWordRise), 16.0f);
  EXPECT_EQ(e->Word(explosion_words::kWordFireCount), 6);
  EXPECT_EQ(e->Word(explosion_words::kWordFragmentCount), 3);
  EXPECT_FLOAT_EQ(e->Word(explosion_words::kWordSmokeFraction), 0.9f);
  EXPECT_EQ(PopupPoints(), 0);

  float y = h->position.y;
  int frames = 0;
  // The type is checked along with the state because another actor could take the freed slot. The
  // limit of 20 ends the loop if the release never comes.
  while (h->state == kActorLive && h->type == &Helicopter1Type && frames < 20) {
    RunFrames(1);
    ++frames;
    if (h->state == kActorLive) {
      EXPECT_NEAR(y - h->position.y, 0.16333334f, 1e-4f);
      y = h->position.y;
    }
  }
  EXPECT_EQ(frames, 9);  // eight frames of sinking, then the release turn
  for (int blade : blades) EXPECT_EQ(list.GetBillboardState(blade), kAnimFree);
}

TEST_F(HelicopterTest, DeathInPlayAwardsItsScoreTimesTheMultiplier) {
  Actor* h = SpawnAt(&Helicopter2Type, 10, {0.0f, 0.0f, -200.0f});
  RunFrames(1);
  h->hitPoints = 0;
  h->Word(kWordMultiplier) = 2;
  RunFrames(1);
  int multiplier = 0;
  // The popup keeps the base points and the multiplier apart, so the sum is 35000 and not 70000.
  EXPECT_EQ(PopupPoints(&multiplier), 35000);
  EXPECT_EQ(multiplier, 2);
  const Actor* e = FindActorByType(&ExplosionType);
  ASSERT_NE(e, nullptr);
  EXPECT_FLOAT_EQ(e->Word(explosion_words::kWordSize), 12.0f);
  EXPECT_EQ(e->Word(explosion_words::kWordFragmentCount), 2);
}

TEST_F(HelicopterTest, CountFlyingEnemiesNearerCountsLiveFlyingEnemiesMoreThanTenNearer) {
  ActorType enemy = MakeTestType(kCategoryEnemy, 10);
  ActorType harmless = MakeTestType(kCategoryNone, 10);
  struct Case {
    const ActorType* type;
    Vec3 at;
    int expected;
  } cases[] = {
      {&enemy, {0.0f, 60.0f, -189.0f}, 1},     // 11 nearer
      {&enemy, {0.0f, 60.0f, -190.0f}, 0},     // exactly 10 nearer
      {&enemy, {0.0f, 0.0f, -150.0f}, 0},      // on the ground
      {&enemy, {0.0f, 60.0f, -250.0f}, 0},     // farther away
      {&harmless, {0.0f, 60.0f, -150.0f}, 0},  // not an enemy
  };
  for (const Case& c : cases) {
    ResetActors(nullptr);
    Actor* self = SpawnAt(&enemy, 10, {0.0f, 60.0f, -200.0f});
    SpawnAt(c.type, 20, c.at);
    // The function takes no argument and measures from the current actor, which has to be set by
    // hand outside the pool's update. The asker is itself a flying enemy, so the cases expecting 0
    // also show that it does not count itself.
    gCurrentActor = self;
    EXPECT_EQ(CountFlyingEnemiesNearer(), c.expected) << c.at.y << " " << c.at.z;
  }
}

TEST_F(HelicopterTest, Helicopter2HoldsItsFireWhileAFlyingEnemyIsNearerThePlayer) {
  // Every attempt to fire stops the thrust: the speed factor shows whether
  // one was made.
  for (const bool blocked : {true, false}) {
    ResetActors(nullptr);
    ReseedRandom();
    ActorType blocker = MakeTestType(kCategoryEnemy, 10);
    Actor* h = SpawnAt(&Helicopter2Type, 10, {0.0f, 0.0f, -200.0f});
    Actor* b = blocked ? SpawnAt(&blocker, 20, {0.0f, 60.0f, -100.0f}) : nullptr;
    bool attempted = false;
    for (int frame = 0; frame < 200; ++frame) {
      // The blocker is moved along every frame, 50 further toward +z than the helicopter. Left at
      // z -100, it could end up farther from the player than the helicopter as that flies on.
      if (b != nullptr) b->position = {h->position.x, 60.0f, h->position.z + 50.0f};
      RunFrames(1);
      if (h->Word(kWordSpeedFactor) < 1.0f) attempted = true;
    }
    // The unblocked pass is the control: from the same seed it proves that 200 frames are enough
    // for an attempt, so silence in the blocked pass is due to the blocker.
    EXPECT_EQ(attempted, !blocked);
  }
}

TEST_F(HelicopterTest, OutsideTheActiveAreaTheHeadingIsCorrectedEveryFrame) {
  gStageState = kStageEnding;
  struct Case {
    float x;
    bool everyFrame;
  } cases[] = {{500.0f, true}, {0.0f, false}};
  for (const Case& c : cases) {
    ResetActors(nullptr);
    ReseedRandom();
    Actor* h = SpawnAt(&Helicopter1Type, 10, {c.x, 0.0f, -200.0f});
    RunFrames(1);
    int corrected = 0;
    for (int frame = 0; frame < 30; ++frame) {
      // This is the rate the next frame would leave if it only damped the old one. Any other
      // result means that the heading was steered in that frame.
      const float rate = h->Word(kWordHeadingRate) * gMotionDamping;
      RunFrames(1);
      if (h->Word(kWordHeadingRate) != rate) ++corrected;  // steered before the damping
    }
    if (c.everyFrame) {
      EXPECT_EQ(corrected, 30);
    } else {
      // Inside the area the correction depends on a random gate, so some of the 30 frames must
      // steer and some must not.
      EXPECT_LT(corrected, 30);
      EXPECT_GT(corrected, 0);
    }
  }
}

TEST_F(HelicopterTest, NoseTurnsToThePlayerWhileTheHeadingSeeksThePointAheadOfIt) {
  Actor* h = SpawnAt(&Helicopter1Type, 10, {150.0f, 0.0f, -300.0f}, 180.0f);
  gStageState = kStageEnding;  // no fire: only the flight
  RunFrames(400);
  ASSERT_EQ(h->state, kActorLive);
  // The nose points along -h(yaw) at the player, the heading at the point 150
  // ahead of the player (the player's row 2 is +z, so that point is at z -150).
  const Vec3 toPlayer = Vec3Normalize(gPlayerActor->position - h->position);
  // The yaw is in degrees, hence the factor to radians. At yaw 180 this gives (0, 0, 1), a nose
  // toward +z.
  const Vec3 nose = {-sinf(h->rotation.y * 0.017453292f), 0.0f, -cosf(h->rotation.y * 0.017453292f)};
  EXPECT_GT(toPlayer.x * nose.x + toPlayer.z * nose.z, 0.9f);
  // The flat distance to the point at z -150 starts at about 212, from 150 in x and 150 in z, so
  // passing means that the helicopter really closed in.
  EXPECT_LT(Vec3Length(Vec3{h->position.x, 0.0f, h->position.z + 150.0f}), 60.0f);
}

}  // namespace
