// Spark sprays, the charge-up streaks and flame arcs, drawn as lines.
#include <cmath>

#include "game/effects/sparks.h"
#include "tests/game/effects/effects_fixture.h"

using namespace spark_words;

namespace {

// Runs spark sprays, flame arcs and the charge-up effect frame by frame and checks the lines they
// draw. Each effect is an actor whose word holds the index of a block with its sparks or segments,
// and the line batch holds the lines of the current frame only. A spray takes its block in its
// first update, so a Frame must come before the block is read. The tests also cover full pools,
// the spacing of the arc sound, and that an ended effect gives its block back.
class SparksTest : public EffectsTest {};

TEST_F(SparksTest, SprayOfAHundredThrowsEightyWithFiveDrawsEachInOrder) {
  // The spawn changes what it is given: speed 2.5 is stored as 5.0 and damping 0.97 as 0.873. Of
  // the 100 sparks asked for 80 are thrown, and 80 * 5 draws make the 400 below.
  Actor* spray = SpawnSparkSpray(1.0f, 2.0f, 3.0f, 0.2f, 0.3f, 0.4f, 2.5f, 40, 100, 0.0f, 0.0f, 0.0f, 0.97f, 1);
  ASSERT_NE(spray, nullptr);
  EXPECT_FLOAT_EQ(spray->Word(kWordSpeed), 5.0f);
  EXPECT_FLOAT_EQ(spray->Word(kWordDamping), 0.97f * 0.9f);
  Frame();
  EXPECT_EQ(spray->Word(kWordSparkCount), 80);
  EXPECT_EQ(gRandomCallCount, 400);
  EXPECT_EQ(gLineBatch->count, 80);

  // The first spark: direction a, b, c, then speed, then life.
  const SparkBlock& block = gSparkBlocks[spray->Word(kWordBlock)];
  // The reference starts from the seed, although the game has already made 400 draws, so its first
  // five numbers are those of spark 0.
  ReferenceRandom ref;
  const int a = ref.Next() % 200 - 100;
  const int b = ref.Next() % 200 - 100;
  const int c = ref.Next() % 200 - 100;
  const float speed = (static_cast<float>(ref.Next() % 100) / 50.0f + 0.5f) * 5.0f;
  const int life = ref.Next() % 20 + 40;
  const Vec3 dir = Vec3Normalize({static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)});
  EXPECT_EQ(block.direction[0], dir);
  // The spark moves first and is damped afterwards. The position below therefore uses the full
  // speed, while the block already holds the damped one.
  EXPECT_FLOAT_EQ(block.speed[0], speed * (0.97f * 0.9f));
  EXPECT_EQ(block.life[0], life - 1);
  EXPECT_EQ(block.position[0], (Vec3{1.0f, 2.0f, 3.0f} + dir * speed));
  const LineItem& line = gLineBatch->items[0];
  EXPECT_EQ(line.from, block.position[0]);
  // The tail lies two steps behind the starting point, so after the first move the line is three
  // steps long.
  EXPECT_EQ(line.to, (Vec3{1.0f, 2.0f, 3.0f} - dir * speed * 2.0f));
  EXPECT_FLOAT_EQ(line.r, 0.95f);
  EXPECT_FLOAT_EQ(line.a, 1.0f);
  // Boost 1 on 2.5 gives speeds of 2.5 to 12.4.
  for (int i = 0; i < 80; ++i) {
    // Divides out the one damping to get the thrown speed back: 0.5 * 5 = 2.5 at the least and (99
    // / 50 + 0.5) * 5 = 12.4 at the most.
    const float s = block.speed[i] / (0.97f * 0.9f);
    EXPECT_GE(s, 2.5f - 1e-4f);
    EXPECT_LE(s, 12.4f + 1e-4f);
  }
  // The colour falls to its minimum and stays there.
  Frames(20);
  for (int i = 0; i < 80; ++i) {
    if (block.alive[i] != 1) continue;
    EXPECT_FLOAT_EQ(block.colour[i][1], 0.3f);
  }
  // Saved now, because the actor is free by the time the block is checked.
  const int index = spray->Word(kWordBlock);
  EXPECT_LT(FramesUntilFree(spray, 100), 100);
  EXPECT_EQ(gSparkBlocks[index].inUse, 0);
}

TEST_F(SparksTest, AtEffectLevelFourSpraysAndArcsDrawNothingButDrawTheSameNumbers) {
  int32_t draws[2];
  int lines[2];
  for (const int level : {0, 4}) {
    ResetActors(nullptr);
    ResetSparkBlocks();
    ResetFlameArcBlocks();
    ReseedRandom();
    gEffectLevel = level;
    Actor* owner = SpawnOwner(0.0f, 0.0f, 0.0f);
    owner->sphereRadius = 12.0f;
    SpawnSparkSpray(0.0f, 0.0f, 0.0f, 1.0f, 0.35f, 0.0f, 1.0f, 24, 5, 0.0f, 0.0f, 0.0f, 0.93f, 1);
    SpawnFlameArc(owner, 8.25f);
    int n = 0;
    for (int f = 0; f < 10; ++f) {
      Frame();
      n += gLineBatch->count;
    }
    // Level 0 goes to entry 0 and level 4 to entry 1. Equal draws matter because the generator is
    // shared: a display setting must not change the numbers that later code receives.
    draws[level / 4] = gRandomCallCount;
    lines[level / 4] = n;
  }
  EXPECT_EQ(draws[0], draws[1]);
  EXPECT_GT(lines[0], 0);
  EXPECT_EQ(lines[1], 0);
}

TEST_F(SparksTest, FullPoolsLeaveNothingBehind) {
  // Blocks are handed out from the lowest index up, and a full pool answers -1.
  for (int i = 0; i < kSparkBlockCount; ++i) ASSERT_EQ(AllocSparkBlock(), i);
  EXPECT_EQ(AllocSparkBlock(), -1);
  // The actor pool still has room, so the spawn succeeds. The spray finds no block in its first
  // update and frees itself before it draws a number.
  Actor* spray = SpawnSparkSpray(0, 0, 0, 1, 1, 1, 1.0f, 24, 5, 0, 0, 0, 0.9f, 0);
  Frame();
  EXPECT_EQ(spray->state, kActorFree);
  EXPECT_EQ(gRandomCallCount, 0);
  ResetSparkBlocks();
  EXPECT_EQ(AllocSparkBlock(), 0);

  FillPool();
  EXPECT_EQ(SpawnSparkSpray(0, 0, 0, 1, 1, 1, 1.0f, 24, 5, 0, 0, 0, 0.9f, 0), nullptr);
  gActors[0].sphereRadius = 8.0f;
  const uint32_t before = gFlameArcSoundFrame;
  // Moves the clock far past the sound's spacing, so an unchanged sound frame can only mean that
  // no arc was made.
  gFrameCounter = before + 1000u;
  SpawnFlameArc(&gActors[0], 5.5f);
  EXPECT_EQ(gFlameArcSoundFrame, before);  // no arc, no sound
  EXPECT_EQ(gRandomCallCount, 0);
}

TEST_F(SparksTest, FlameArcSoundAtMostOnceIn59Frames) {
  Actor* owner = SpawnOwner(0.0f, 0.0f, 0.0f);
  owner->sphereRadius = 8.0f;
  struct Case {
    uint32_t second;
    uint32_t expected;
  } cases[] = {{158u, 100u}, {159u, 159u}};
  // The second arc comes 58 frames after the first and is silent, or 59 frames after it and
  // sounds. The stored frame moves only when the sound plays.
  for (const Case& c : cases) {
    gFlameArcSoundFrame = 0;
    gFrameCounter = 100;
    SpawnFlameArc(owner, 5.5f);
    EXPECT_EQ(gFlameArcSoundFrame, 100u);
    gFrameCounter = c.second;
    SpawnFlameArc(owner, 5.5f);
    EXPECT_EQ(gFlameArcSoundFrame, c.expected);
  }
  // Frame counters start again at each stage; the sound still plays.
  gFlameArcSoundFrame = 5000u;
  // Both values are uint32_t, so 3 minus 5000 wraps to 4294962299, far above the spacing.
  gFrameCounter = 3u;
  SpawnFlameArc(owner, 5.5f);
  EXPECT_EQ(gFlameArcSoundFrame, 3u);
}

TEST_F(SparksTest, ArcOnTheFighterDetachesAtOnceAndStaysWhereItWasHit) {
  Actor* ship = SpawnOwner(30.0f, 40.0f, 50.0f, -1);
  ship->sphereRadius = 6.0f;
  SpawnFlameArc(ship, 5.5f);
  // The arc is expected in the slot after its owner's; the type check below confirms that it was
  // found.
  Actor* arc = &gActors[ActorSlot(ship) + 1];
  ASSERT_EQ(arc->type, &FlameArcType);
  const Vec3 start = arc->Vec(kWordStart);
  // The arc starts half the sphere radius from the owner's centre, 6 / 2 = 3.
  EXPECT_NEAR(Vec3Length(start), 3.0f, 1e-4f);
  EXPECT_EQ(gRandomCallCount, 6);
  Frame();
  EXPECT_EQ(arc->Word(kWordOwner), nullptr);
  EXPECT_EQ(arc->Vec(kWordAnchor), (Vec3{30.0f, 40.0f, 50.0f}));
  // Segment 0 and the first grown one, both drawn from the fighter's position.
  ASSERT_EQ(gLineBatch->count, 2);
  EXPECT_EQ(gLineBatch->items[0].from, (Vec3{30.0f, 40.0f, 50.0f} + start));
  EXPECT_FLOAT_EQ(gLineBatch->items[0].r, 0.79f);
  EXPECT_FLOAT_EQ(gLineBatch->items[0].g, 0.75f);
  EXPECT_FLOAT_EQ(gLineBatch->items[0].b, 1.0f);
  const FlameArcBlock& block = gFlameArcBlocks[arc->Word(kWordArcBlock)];
  // The second segment starts where the first ends and is 5 or 6 long.
  EXPECT_EQ(block.start[1], block.end[0]);
  const float length = Vec3Length(block.end[1] - block.start[1]);
  // The length is the size given at the spawn, 5.5, or one more, 6.5.
  EXPECT_TRUE(std::fabs(length - 5.5f) < 1e-3f || std::fabs(length - 6.5f) < 1e-3f) << length;

  // Moving the fighter away shows that the arc now draws from its own anchor.
  ship->position = {0.0f, 0.0f, 0.0f};
  Frame();
  EXPECT_EQ(gLineBatch->items[0].from, (Vec3{30.0f, 40.0f, 50.0f} + start));

  // A root grows 6 to 8 segments, one a frame; each lasts 16 frames.
  int grown = 0;
  for (int i = 0; i < kSegmentsPerArc; ++i) grown += block.alive[i] == 1 ? 1 : 0;
  EXPECT_EQ(grown, 3);
  const int index = arc->Word(kWordArcBlock);
  const int left = FramesUntilFree(arc, 40);
  // Two frames have run and three segments stand. A root of 6 gets its last segment on frame 5 and
  // a root of 8 on frame 7, and the arc ends once that last one has run out.
  EXPECT_GE(left, 14 + 4);
  EXPECT_LE(left, 14 + 7);
  EXPECT_EQ(gFlameArcBlocks[index].inUse, 0);
}

TEST_F(SparksTest, ArcFollowsALivingOwnerAndLetsGoOfAFreedOne) {
  Actor* owner = SpawnOwner(0.0f, 0.0f, 0.0f, 100);
  owner->sphereRadius = 8.0f;
  SpawnFlameArc(owner, 0.0f);  // size 0: a quarter of the sphere radius
  Actor* arc = &gActors[ActorSlot(owner) + 1];
  EXPECT_FLOAT_EQ(arc->Word(kWordSize), 2.0f);
  Frame();
  EXPECT_EQ(arc->Word(kWordOwner), owner);
  owner->position = {100.0f, 0.0f, 0.0f};
  Frame();
  const FlameArcBlock& block = gFlameArcBlocks[arc->Word(kWordArcBlock)];
  EXPECT_EQ(gLineBatch->items[0].from, (Vec3{100.0f, 0.0f, 0.0f} + block.start[0]));
  // The owner's slot freed and taken by another kind: the arc stays where
  // the owner was last seen.
  FreeActor(owner);
  // The new actor lands at the same address, so the pointer alone cannot show that the owner is
  // gone; the different type does. The next assertion makes sure the slot really was reused.
  Actor* other = SpawnActor(&otherType_, -300.0f, 0.0f, 0.0f, nullptr, nullptr);
  ASSERT_EQ(other, owner);
  Frame();
  EXPECT_EQ(arc->Word(kWordOwner), nullptr);
  EXPECT_EQ(gLineBatch->items[0].from, (Vec3{100.0f, 0.0f, 0.0f} + block.start[0]));
}

TEST_F(SparksTest, ChargeUpRestartsEightStreaksAFrameOnTheArcAhead) {
  Actor* ship = SpawnOwner(10.0f, 20.0f, 30.0f);
  gPlayerActor = ship;
  Actor* charge = SpawnActor(&ChargeUpEffectType, 10.0f, 20.0f, 30.0f, nullptr, nullptr);
  Frame();
  EXPECT_EQ(gLineBatch->count, 0);
  // Eight streaks with four draws each. They are placed on this frame and first drawn on the next,
  // so the line count runs one frame behind: 0, 8, 16, 24.
  EXPECT_EQ(gRandomCallCount, 8 * 4);
  const SparkBlock& block = gSparkBlocks[charge->Word(kWordBlock)];
  for (int i = 0; i < 8; ++i) {
    const Vec3 d = block.position[i] - ship->position;
    const float radius = sqrtf(d.x * d.x + d.z * d.z);
    EXPECT_GE(radius, 6.0f - 1e-3f);
    EXPECT_LE(radius, 35.7f + 1e-3f);
    float angle = atan2f(d.z, d.x) * 57.29578f;
    // Brings the angle from atan2f into 0 to 360. The arc of 210 to 330 degrees is centred on 270,
    // which is straight along -z.
    if (angle < 0.0f) angle += 360.0f;
    EXPECT_GE(angle, 210.0f - 0.01f);
    EXPECT_LT(angle, 330.0f);
    EXPECT_GE(d.y, -9.0f - 1e-4f);
    EXPECT_LE(d.y, 0.0f);
    EXPECT_GE(block.life[i], 16);
    EXPECT_LE(block.life[i], 23);
    EXPECT_EQ(block.colour[i][2], 0.0f);
  }
  // A life of -1 marks a streak that has not been started yet.
  EXPECT_EQ(block.life[8], -1);
  Frame();
  EXPECT_EQ(gLineBatch->count, 8);
  EXPECT_FLOAT_EQ(gLineBatch->items[0].r, 0.97f);
  EXPECT_FLOAT_EQ(gLineBatch->items[0].b, 0.03f);
  Frame();
  EXPECT_EQ(gLineBatch->count, 16);
  // Drawn at every effect level; once stopped it ends when the lives run out.
  gEffectLevel = 4;
  Frame();
  EXPECT_EQ(gLineBatch->count, 24);
  charge->Word(kWordChargeStop) = 1;
  const int index = charge->Word(kWordBlock);
  // The longest life is 23 frames, so 25 leaves two to spare for the end.
  EXPECT_LE(FramesUntilFree(charge, 40), 25);
  EXPECT_EQ(gSparkBlocks[index].inUse, 0);
}

}  // namespace
