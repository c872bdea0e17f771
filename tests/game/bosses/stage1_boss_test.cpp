#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/bosses/heavy_boss.h"
#include "game/bosses/stage1_boss.h"
#include "game/bosses/stage_boss.h"
#include "game/effects/explosions.h"
#include "game/hud.h"
#include "game/play_scene.h"
#include "game/stage_script.h"
#include "tests/game/bosses/stage_boss_fixture.h"

using namespace boss_words;
using namespace heavy_words;
using namespace stage1_boss_words;

namespace {

constexpr IntWord kMark{74};  // a word of the actor that takes a freed slot

class Stage1BossTest : public StageBossTest {
 protected:
  // Runs the entry and returns the boss on the first frame of its first
  // attack.
  Actor* SpawnFighting(const ActorType* type) {
    Actor* b = SpawnAt(type, 10, {0.0f, 0.0f, 0.0f});
    const int f = RunUntil([&] { return b->step == kAttack; }, 3000);
    EXPECT_GT(f, 0) << "the entry never ended";
    return b;
  }
};

TEST_F(Stage1BossTest, EntryIsInvulnerableWithoutGaugeUntilTheFirstAttack) {
  Actor* b = SpawnAt(&Stage1BossType, 10, {0.0f, 0.0f, 0.0f});
  RunFrames(1);
  EXPECT_EQ(gWaveHold, 1);
  EXPECT_FLOAT_EQ(b->position.z, -100.0f - 225.0f - 100.0f);
  EXPECT_FLOAT_EQ(b->position.y, 60.0f);
  EXPECT_FLOAT_EQ(b->boxMin.y, -20.0f);  // the box at 80 %
  ASSERT_NE(b->Word(kWordHeavyShadow), nullptr);
  EXPECT_EQ(b->Word(kWordHeavyShadow)->Word(kWordOwner), b);
  int frames = 0;
  while (b->step == kHold && frames < 3000) {
    EXPECT_EQ(b->hitPoints, -1) << frames;
    EXPECT_TRUE(b->flags & kFlagNoDamageTint) << frames;
    EXPECT_EQ(CountActorsOfType(&BossGaugeType), 0) << frames;
    RunFrames(1);
    ++frames;
  }
  ASSERT_EQ(b->step, kAttack) << "the entry never ended";
  // The body came to rest at yaw 0 before the fight opened.
  EXPECT_FLOAT_EQ(b->rotation.y, 0.0f);
  EXPECT_EQ(b->hitPoints, 50000);
  EXPECT_FALSE(b->flags & kFlagNoDamageTint);
  const Actor* gauge = FindActorByType(&BossGaugeType);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->Word(kWordOwner), b);
  EXPECT_EQ(gauge->Word(hud_words::kWordMaxHitPoints), 50000);
  // 240 to 419 frames of attack, one of them already counted off.
  EXPECT_GE(b->Word(kWordCountdown), 239);
  EXPECT_LE(b->Word(kWordCountdown), 418);
  ASSERT_NE(b->Word(kWordExhausts[2]), nullptr);
  EXPECT_EQ(b->Word(kWordExhausts[2])->type, &ExhaustEmitterType);
}

TEST_F(Stage1BossTest, FightAlternatesAttackHoldChargeHold) {
  Actor* b = SpawnFighting(&Stage1BossType);
  std::vector<int> steps = {b->step};
  for (int f = 0; f < 3000 && steps.size() < 6; ++f) {
    RunFrames(1);
    if (b->step != steps.back()) steps.push_back(b->step);
  }
  EXPECT_EQ(steps, (std::vector<int>{kAttack, kHold, kCharge, kHold, kAttack, kHold}));
}

TEST_F(Stage1BossTest, LaserBoltsStartBelowSixtyFivePercentInSinglePrecision) {
  struct Case {
    int hitPoints;
    int bolts;
  };
  for (const Case c : {Case{32500, 0}, Case{32499, 2}, Case{50000, 0}, Case{1, 2}}) {
    ResetActors(nullptr);
    sprites.ResetSprites();
    gPlayerActor = SpawnActor(&playerType, 0.0f, 60.0f, 0.0f, nullptr, &gActors[kActorCount - 1]);
    rig = SpawnActor(&rigType, 0.0f, 0.0f, -100.0f, nullptr, &gActors[kActorCount - 3]);
    gCameraRig = rig;
    Actor* b = SpawnFighting(&Stage1BossType);
    b->hitPoints = c.hitPoints;
    b->Word(kWordCountdown) = 100;
    b->age = 450;  // a multiple of 45 (and of 15), not of 60
    const int before = CountActorsOfType(&LaserBoltType);
    RunFrames(1);
    EXPECT_EQ(CountActorsOfType(&LaserBoltType) - before, c.bolts) << c.hitPoints;
  }
}

// The heavy bosses' damage flames, over two whole windows of 120 frames:
// below 5000 hit points an arc on each of the first 60 frames (the last at
// age 59, none at 60), none at 5000 or while it cannot be hurt.
TEST_F(Stage1BossTest, Below5000ItBurnsOnEachOfTheFirstSixtyFramesOfEach120) {
  Actor* b = SpawnFighting(&Stage1BossType);
  for (const int hitPoints : {4999, 1, 5000, -1}) {
    for (int age = 0; age < 240; ++age) {
      b->hitPoints = hitPoints;
      b->Word(kWordCountdown) = 100;  // stays in its attack
      b->age = age;
      RunFrames(1);
      const bool burns = hitPoints > -1 && hitPoints < 5000 && age % 120 < 60;
      ASSERT_EQ(FlameArcsThrownBy(b), burns ? 1 : 0) << "hit points " << hitPoints << ", age " << age;
    }
  }
}

TEST_F(Stage1BossTest, ASinkingFrameDrawsExactlyItsShowerAndCoinWhenThePoolIsFull) {
  Actor* b = SpawnFighting(&Stage1BossType);
  b->hitPoints = 0;
  b->step = kSinking;
  b->age = 80;  // a multiple of 40 outside the flame-arc frames
  FillPool();
  const int before = gRandomCallCount;
  RunFrames(1);
  // z', x', then 50 pieces of 7 draws plus the debris kind, then the coin.
  EXPECT_EQ(gRandomCallCount - before, 2 + 50 * 8 + 1);
}

class Stage1BossDeathTest : public Stage1BossTest, public testing::WithParamInterface<const ActorType*> {
 protected:
  // The slots holding a final blast's explosion (40 to 59 across, 120 to 139
  // high; the sinking's are smaller).
  static std::vector<int> FinalBlastSlots() {
    std::vector<int> slots;
    for (int i = 0; i < kActorCount; ++i) {
      const Actor& e = gActors[i];
      if (e.state != kActorLive || e.type != &ExplosionType) continue;
      const float size = e.Word(explosion_words::kWordSize);
      const float rise = e.Word(explosion_words::kWordRise);
      if (size >= 40.0f && size < 60.0f && rise >= 120.0f && rise < 140.0f) slots.push_back(i);
    }
    return slots;
  }
};

TEST_P(Stage1BossDeathTest, SinksBlastsFiveTimesPaysOnceAndReleases) {
  const ActorType* type = GetParam();
  const bool primary = type == &Stage1BossType;
  Actor* b = SpawnFighting(type);
  b->Word(kWordMultiplier) = 2;
  b->hitPoints = 0;
  RunFrames(1);
  EXPECT_EQ(gStageBossDown, primary ? 1 : 0);
  EXPECT_EQ(b->step, kSinking);
  std::vector<int> steps = {kSinking};
  int blastFrame = -1;
  int releaseFrame = -1;
  int finalBlasts = 0;
  for (int f = 1; f < 3000 && releaseFrame < 0; ++f) {
    const int paidBefore = PopupPoints();
    const std::vector<int> blastsBefore = FinalBlastSlots();
    RunFrames(1);
    for (int slot : FinalBlastSlots()) {
      if (std::find(blastsBefore.begin(), blastsBefore.end(), slot) == blastsBefore.end()) ++finalBlasts;
    }
    if (PopupPoints() != paidBefore) {
      EXPECT_EQ(blastFrame, -1) << "paid twice";
      blastFrame = f;
      int multiplier = 0;
      EXPECT_EQ(PopupPoints(&multiplier), 1200000);
      EXPECT_EQ(multiplier, 2);
      EXPECT_EQ(finalBlasts, 5);
    }
    if (Gone(b)) {
      releaseFrame = f;
    } else if (b->step != steps.back()) {
      steps.push_back(b->step);
    }
    if (releaseFrame < 0) {
      EXPECT_EQ(gStageState, kStagePlaying) << f;
    }
  }
  EXPECT_EQ(steps, (std::vector<int>{kSinking, kFinalBlasts, kRelease}));
  ASSERT_GT(blastFrame, 0);
  // The wreck blinks for 20 frames, then the release step runs.
  EXPECT_EQ(releaseFrame - blastFrame, 21);
  if (primary) {
    EXPECT_EQ(gStageState, kStageEnding);
    EXPECT_EQ(CountActorsOfType(&ShieldItemType), 0);
  } else {
    EXPECT_EQ(gStageState, kStagePlaying);
    EXPECT_EQ(gWaveHold, 0);
    const Actor* item = FindActorByType(&ShieldItemType);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->position.x, b->position.x);  // where the freed wreck last stood
    EXPECT_FLOAT_EQ(item->position.y, 60.0f);
    EXPECT_FLOAT_EQ(item->position.z, gPlayfieldCorners[0].z - 200.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(BothAppearances, Stage1BossDeathTest, testing::Values(&Stage1BossType, &Stage1BossReturnType),
                         ActorTypeParamName);

TEST_F(Stage1BossTest, TheReportSendsItAwayWithoutScore) {
  Actor* b = SpawnFighting(&Stage1BossType);
  RunFrames(10);
  gStageState = kStageReport;
  RunFrames(2);
  EXPECT_EQ(b->hitPoints, -1);
  EXPECT_EQ(b->Word(kWordScore), 0);
  EXPECT_EQ(b->step, kEscape);
  // The gauge closes; the release step comes the frame after the countdown of
  // 1200 ran out.
  int gaugeGone = -1;
  int released = -1;
  for (int f = 1; f <= 1300 && released < 0; ++f) {
    RunFrames(1);
    if (gaugeGone < 0 && CountActorsOfType(&BossGaugeType) == 0) gaugeGone = f;
    if (Gone(b)) released = f;
  }
  EXPECT_GT(gaugeGone, 0);
  EXPECT_LT(gaugeGone, 120);
  EXPECT_EQ(released, 1201);
  EXPECT_EQ(PopupPoints(), 0);
  EXPECT_EQ(gStageState, kStageReport);
  EXPECT_EQ(gStageBossDown, 0);
}

TEST_F(Stage1BossTest, ReturnLeavesByItselfAfterThirtySixHundredFramesWithoutItem) {
  Actor* b = SpawnFighting(&Stage1BossReturnType);
  EXPECT_GT(RunUntil([&] { return b->step == kHold; }, 1000), 0);
  b->age = 3600;
  RunFrames(1);
  EXPECT_EQ(b->step, kEscape);
  EXPECT_EQ(b->hitPoints, -1);
  EXPECT_EQ(gWaveHold, 0);
  // The release step runs the frame after the 1200-frame countdown ran out.
  EXPECT_EQ(RunUntil([&] { return Gone(b); }, 1300), 1201);
  EXPECT_EQ(CountActorsOfType(&ShieldItemType), 0);
  EXPECT_EQ(PopupPoints(), 0);
  EXPECT_EQ(gStageState, kStagePlaying);
}

TEST_F(Stage1BossTest, ReleaseLeavesAnActorThatTookTheSmokeEmittersSlotAlone) {
  Actor* b = SpawnFighting(&Stage1BossType);
  b->hitPoints = 4000;
  RunFrames(1);
  Actor* smoke = b->Word(kWordSmoke);
  ASSERT_NE(smoke, nullptr);
  // The emitter ends and another actor takes its slot.
  FreeActor(smoke);
  Actor* other = SpawnActor(&inertType, 0.0f, 0.0f, 0.0f, nullptr, smoke);
  ASSERT_EQ(other, smoke);
  other->Word(kMark) = 7;
  b->step = kRelease;
  RunFrames(1);
  EXPECT_TRUE(Gone(b));
  EXPECT_EQ(other->Word(kMark), 7);
}

}  // namespace
