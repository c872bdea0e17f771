// The gauges and the boss warning as actors of the pool.
#include "game/hud.h"

#include <string>

#include "engine/graphics/sprites.h"
#include "frontend/settings.h"
#include "game/actor_types.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/stage_script.h"
#include "tests/game/play_harness.h"

using namespace hud_words;

namespace {

// Checks the shield gauge, the boss gauge and the boss warning by spawning them into the actor
// pool, setting the globals or hit points they react to, and running passes. A pass updates the
// actors and then flushes the text queue; results are read from the actors' words and steps, the
// shared sprite list and globals such as gShieldValue. The first pass sets a gauge up, so a boss
// gauge gets its owner and maximum words before it. The boss here has an empty handler, so the
// tests drive it by writing its hit points.
void UpdateBoss() {}
const ActorType TestBossType = {
    .category = kCategoryEnemy, .hitPoints = 1000, .sphereRadius = 10.0f, .mass = 100000.0f, .handler = UpdateBoss};

class HudTest : public PlayHarness {
 protected:
  void SetUp() override {
    PlayHarness::SetUp();
    // ShownSprites counts over the whole list, so the exact totals hold only if it starts out
    // empty.
    gSpriteList->ResetSprites();
  }

  void Pass() {
    UpdateActors();
    gTextQueue->FlushTextQueue();
  }

  int ShownSprites() const {
    int n = 0;
    for (const Sprite& s : gSpriteList->sprites) n += s.state == kAnimPlaying ? 1 : 0;
    return n;
  }
};

TEST_F(HudTest, TheShieldGaugeShowsOneSegmentPerHitLeft) {
  Actor* gauge = SpawnActor(&ShieldGaugeType, 0, 0, 0, nullptr, nullptr);
  Pass();
  EXPECT_EQ(gauge->hitPoints, 20);
  EXPECT_EQ(ShownSprites(), 22);  // frame, back and 20 segments
  gShieldDamage = 2;              // two hits in one frame
  Pass();
  // Hits that share a frame cost one segment together: 20 becomes 19, not 18.
  EXPECT_EQ(gauge->hitPoints, 19);
  EXPECT_EQ(gShieldValue, 19);
  EXPECT_EQ(ShownSprites(), 21);
  // The segments turn from blue to blinking at 10 and 5 left.
  const Sprite& segment = gSpriteList->sprites[gauge->Word(kWordFirstSegment)];
  EXPECT_FLOAT_EQ(segment.b, 1.0f);
  // One new hit before each pass, 16 passes in all, to go from 19 to 3.
  while (gauge->hitPoints > 3) {
    gShieldDamage += 1;
    Pass();
  }
  // Eight passes span one blink cycle. An age of 5 gives 4 % 8 = 4, so red; an age of 9 gives 0,
  // so yellow.
  for (int i = 0; i < 8; ++i) {
    Pass();
    const bool red = segment.r == 1.0f && segment.g == 0.0f;
    const bool yellow = segment.r == 1.0f && segment.g == 1.0f;
    EXPECT_TRUE(red == ((gauge->age - 1) % 8 > 3) && (red || yellow)) << gauge->age;
  }
}

TEST_F(HudTest, TheShieldGaugeWorksWithoutSprites) {
  // With every sprite slot taken the gauge gets none and its frame word is -1, yet hits must still
  // count.
  for (int i = 0; i < kSpriteCapacity; ++i) gSpriteList->SpawnSprite(nullptr, nullptr, 0, 0, 0);
  Actor* gauge = SpawnActor(&ShieldGaugeType, 0, 0, 0, nullptr, nullptr);
  Pass();
  EXPECT_EQ(gauge->Word(kWordFrame), -1);
  gShieldDamage = 1;
  Pass();
  EXPECT_EQ(gauge->hitPoints, 19);
}

TEST_F(HudTest, TheShieldStartsFullOnlyAtTheFirstStageOfARun) {
  // The 7 stands for a shield carried over. A replay counts stage index 0 as its first whatever
  // gStartStage says, and demo playback starts full at any index tried here.
  struct Case {
    int32_t replay, stageIndex, startStage, demo;
    int32_t expected;
  } cases[] = {{0, 0, 0, 0, 20}, {0, 1, 0, 0, 7},  {0, 1, 1, 0, 20},
               {1, 1, 1, 0, 7},  {1, 0, 1, 0, 20}, {0, 2, 0, kDemoPlayback, 20}};
  for (const Case& c : cases) {
    ResetActors(nullptr);
    gSpriteList->ResetSprites();
    gShieldValue = 7;
    gReplayPlayback = c.replay;
    gStageIndex = c.stageIndex;
    gStartStage = c.startStage;
    gDemoMode = static_cast<DemoMode>(c.demo);
    Actor* gauge = SpawnActor(&ShieldGaugeType, 0, 0, 0, nullptr, nullptr);
    Pass();
    EXPECT_EQ(gauge->hitPoints, c.expected);
  }
  gReplayPlayback = 0;
  gDemoMode = kDemoOff;
}

TEST_F(HudTest, TheBossGaugeFollowsItsOwnerAndLeavesWithIt) {
  Actor* boss = SpawnActor(&TestBossType, 0, 0, 0, nullptr, nullptr);
  Actor* gauge = SpawnActor(&BossGaugeType, 0, 0, 0, nullptr, boss);
  gauge->Word(kWordOwner) = boss;
  gauge->Word(kWordMaxHitPoints) = 1000;
  int growFrames = 0;
  Pass();  // set-up
  while (gauge->step == kGaugeGrow && growFrames < 200) {
    Pass();
    ++growFrames;
  }
  // 316 pixels in 79 frames is 4 a frame.
  EXPECT_EQ(growFrames, 79);  // 4 to 320 pixels
  const Sprite& bar = gSpriteList->sprites[gauge->Word(kWordGaugeSprites.Offset(3))];
  const Sprite& lag = gSpriteList->sprites[gauge->Word(kWordGaugeSprites.Offset(2))];
  boss->hitPoints = 500;
  Pass();
  // The full bar is 316 wide, so 500 of 1000 hit points give 158.
  EXPECT_FLOAT_EQ(bar.frames->width, 158.0f);
  EXPECT_FLOAT_EQ(lag.frames->width, 158.0f);
  // A bomb cooldown holds the lag bar where it was.
  gBombCooldown = 100;
  boss->hitPoints = 1;
  Pass();
  // 316 * 1 / 1000 would be 0.316; a living boss still shows one pixel.
  EXPECT_FLOAT_EQ(bar.frames->width, 1.0f);
  EXPECT_FLOAT_EQ(lag.frames->width, 158.0f);
  gBombCooldown = 0;

  // The owner's slot goes to another actor: the gauge stops reading it.
  FreeActor(boss);
  Actor* other = SpawnActor(&TestEnemyType, 0, 0, 0, nullptr, nullptr);
  // The gauge's owner pointer now leads to a live actor of another type, so a check for a live
  // slot alone would not notice the change.
  ASSERT_EQ(other, boss);
  Pass();
  Pass();
  EXPECT_EQ(gauge->state, kActorFree);
  EXPECT_EQ(ShownSprites(), 0);
}

TEST_F(HudTest, ADestroyedBossShrinksItsGaugeAway) {
  Actor* boss = SpawnActor(&TestBossType, 0, 0, 0, nullptr, nullptr);
  Actor* gauge = SpawnActor(&BossGaugeType, 0, 0, 0, nullptr, boss);
  gauge->Word(kWordOwner) = boss;
  gauge->Word(kWordMaxHitPoints) = 1000;
  // Set-up and growth take 1 + 79 passes, so 90 leave the gauge following at full width.
  for (int i = 0; i < 90; ++i) Pass();
  ASSERT_EQ(gauge->step, kGaugeFollow);
  boss->hitPoints = 0;
  int frames = 0;
  while (gauge->state != kActorFree && frames < 400) {
    Pass();
    ++frames;
  }
  EXPECT_EQ(frames, 1 + 158 + 1);  // to the shrink, 316 pixels at 2 a frame, then freed
}

// A gauge at a step beyond its last is a fault of the code: the debug build
// stops with a report instead of ending or showing the gauge.
TEST_F(HudTest, AGaugeStepBeyondTheLastStopsADebugBuildWithAReport) {
  // This style runs the dying statement in a freshly started test process, which does not depend
  // on forking while other threads run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Actor* shield = SpawnActor(&ShieldGaugeType, 0, 0, 0, nullptr, nullptr);
  Actor* boss = SpawnActor(&TestBossType, 0, 0, 0, nullptr, nullptr);
  Actor* gauge = SpawnActor(&BossGaugeType, 0, 0, 0, nullptr, boss);
  gauge->Word(kWordOwner) = boss;
  gauge->Word(kWordMaxHitPoints) = 1000;
  Pass();  // both set up
  for (Actor* a : {shield, gauge}) {
    a->step = 99;
    // The handler is called directly, outside UpdateActors, so the current actor has to be set by
    // hand.
    gCurrentActor = a;
    EXPECT_DEBUG_DEATH(a->type->handler(),
                       std::string(a->type->name) + "\\) is at step 99, which its handler does not know");
  }
}

TEST_F(HudTest, TheBossWarningHoldsTheWavesAndNamesTheBoss) {
  gWaveHold = 0;
  Actor* warning = SpawnActor(&BossWarningType, 0, 0, 0, nullptr, nullptr);
  // Not Pass, whose flush would come before the queued text could be read.
  UpdateActors();
  EXPECT_EQ(gWaveHold, 1);
  bool named = false;
  for (int i = 0; i < gTextQueue->count; ++i) {
    const TextItem& t = gTextQueue->items[i];
    named = named || std::string(t.text, t.length) == "The boss like  \"A ROTATING HUGE AX\"";
  }
  EXPECT_TRUE(named);
  gTextQueue->FlushTextQueue();
  int frames = 1;
  while (warning->state != kActorFree && frames < 400) {
    Pass();
    ++frames;
  }
  EXPECT_GE(frames, 265);
  EXPECT_LE(frames, 268);
  // The hold outlasts the warning, which does not release it on leaving.
  EXPECT_EQ(gWaveHold, 1);
}

}  // namespace
