// The chains of blasts that end four bosses, with the actor pool full for
// their first two tries: the stage-1 boss and the last boss count a blast
// whose explosion found no slot, the second mid-boss and the battleship do
// not and try again one period later.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "game/actor_types.h"
#include "game/bosses/battleship.h"
#include "game/bosses/boss_body.h"
#include "game/bosses/curve_boss.h"
#include "game/bosses/last_boss.h"
#include "game/bosses/mid_boss2.h"
#include "game/bosses/stage1_boss.h"
#include "game/effects/explosions.h"
#include "tests/game/bosses/boss_fixture.h"

using namespace boss_words;

namespace {

constexpr int kBossSlot = 10;
constexpr int kMissedTries = 2;

struct ChainCase {
  const char* name;
  const ActorType* type;
  Vec3 spawnAt;
  int fightStep;   // its first step at full strength
  int chainStep;   // the step whose frames try the blasts
  bool holdsFire;  // a curve boss: its attack timer is set far off
  int period;
  float size;  // the bases of its blasts' size and rise
  float rise;
  int32_t score;
  // Counted from the frame of its first try: the frames whose explosions go
  // off, the frame that pays and marks it dying, and the frames from there to
  // the turn it is released in.
  std::vector<int> explosions;
  int paidAt;
  int releasedAfter;
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

// In every case the first two tries find the pool full.
// Six blasts 8 frames apart, none of them counted until its explosion exists.
const ChainCase kMidBoss2 = {.name = "MidBoss2",
                             .type = &MidBoss2Type,
                             .spawnAt = {100.0f, 0.0f, 200.0f},
                             .fightStep = mid_boss2_words::kFight,
                             .chainStep = mid_boss2_words::kFight,
                             .holdsFire = true,
                             .period = 8,
                             .size = 40.0f,
                             .rise = 120.0f,
                             .score = 600000,
                             .explosions = {16, 24, 32, 40, 48, 56},
                             .paidAt = 56,
                             .releasedAfter = 41};
// Ten blasts 5 frames apart, likewise.
const ChainCase kBattleship = {.name = "Battleship",
                               .type = &BattleshipType,
                               .spawnAt = {0.0f, 0.0f, -500.0f},
                               .fightStep = battleship_words::kFight,
                               .chainStep = battleship_words::kFight,
                               .holdsFire = true,
                               .period = 5,
                               .size = 60.0f,
                               .rise = 80.0f,
                               .score = 800000,
                               .explosions = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55},
                               .paidAt = 55,
                               .releasedAfter = 41};
// Five blasts 8 frames apart, the two missing ones counted: three explosions
// and the score on the fifth try.
const ChainCase kStage1Boss = {.name = "Stage1Boss",
                               .type = &Stage1BossType,
                               .spawnAt = {0.0f, 0.0f, 0.0f},
                               .fightStep = stage1_boss_words::kAttack,
                               .chainStep = stage1_boss_words::kFinalBlasts,
                               .holdsFire = false,
                               .period = 8,
                               .size = 40.0f,
                               .rise = 120.0f,
                               .score = 1200000,
                               .explosions = {16, 24, 32},
                               .paidAt = 32,
                               .releasedAfter = 21};
const ChainCase kLastBoss = {.name = "LastBoss",
                             .type = &LastBossType,
                             .spawnAt = {20.0f, 0.0f, 0.0f},
                             .fightStep = last_boss_words::kHold,
                             .chainStep = last_boss_words::kFinalBlasts,
                             .holdsFire = false,
                             .period = 8,
                             .size = 40.0f,
                             .rise = 120.0f,
                             .score = 2400000,
                             .explosions = {16, 24, 32},
                             .paidAt = 32,
                             .releasedAfter = 21};

class FinalBlastsTest : public BossFieldTest, public testing::WithParamInterface<ChainCase> {
 protected:
  void SetUp() override {
    BossFieldTest::SetUp();
    AddMidBoss2Model(10);
    AddBattleshipModels(15, 16);
    ModelCacheEntry* b1 = StandIn("model\\boss1.x", 2, 40.0f);
    b1->boxMax = {60.0f, 10.0f, 60.0f};
    b1->boxMin = {-60.0f, -25.0f, -60.0f};
    ModelCacheEntry* b3 = StandIn("model\\boss3.x", 2, 40.0f);
    b3->boxMax = {80.0f, 14.0f, 55.0f};
    b3->boxMin = {-80.0f, -25.0f, -50.0f};
    gPlayerActor->position = {0.0f, 60.0f, 60.0f};
    // The camera looks away, so that the battleship's turrets never fire.
    gViewMatrix = MatrixLookAtRH({0.0f, 60.0f, -2000.0f}, {0.0f, 60.0f, -3000.0f}, {0.0f, 1.0f, 0.0f});
  }

  // Runs frames until `pred` holds; false when it never did in `limit`.
  template <typename Pred>
  static bool RunUntil(Pred pred, int limit) {
    for (int f = 0; f < limit; ++f) {
      if (pred()) return true;
      RunFrames(1);
    }
    return pred();
  }

  // The boss of `c` at 0 hit points in the step that runs its chain.
  static Actor* BringDown(const ChainCase& c) {
    Actor* b = SpawnAt(c.type, kBossSlot, c.spawnAt);
    EXPECT_TRUE(RunUntil([&] { return b->step == c.fightStep && b->hitPoints > 0; }, 3000)) << "never fought";
    if (c.holdsFire) b->Word(mid_boss_words::kWordAttackTimer) = 10000;
    b->hitPoints = 0;
    EXPECT_TRUE(RunUntil([&] { return b->step == c.chainStep; }, 3000)) << "never came to its blasts";
    return b;
  }

  // Explosions of the chain's look spawned in the last frame: one in a slot
  // before the boss's has not had a turn yet, one after it has had one.
  static int NewChainExplosions(const ChainCase& c) {
    int found = 0;
    for (int slot = 0; slot < kActorCount; ++slot) {
      const Actor& e = gActors[slot];
      if (e.state != kActorLive || e.type != &ExplosionType) continue;
      const float size = e.Word(explosion_words::kWordSize);
      const float rise = e.Word(explosion_words::kWordRise);
      if (size < c.size || size >= c.size + 20.0f || rise < c.rise || rise >= c.rise + 20.0f) continue;
      if (e.age == (slot < kBossSlot ? 0 : 1)) ++found;
    }
    return found;
  }
};

TEST_P(FinalBlastsTest, AFullPoolAtTheFirstTwoTriesCountsOrDelaysTheBlastsAsTheBossDoes) {
  const ChainCase& c = GetParam();
  // An actor in the slot before the boss's takes every free one in its turn
  // while `filling` holds.
  bool filling = true;
  SpawnActor(&watchBeforeType, 0.0f, -500.0f, 0.0f, nullptr, &gActors[kBossSlot - 1]);
  Actor* b = BringDown(c);
  gTestTurn = [&](Actor* a) {
    if (filling && a->type == &watchBeforeType) FillPool();
  };
  ASSERT_TRUE(RunUntil([&] { return b->age % c.period == 0; }, c.period));
  ASSERT_EQ(b->Word(kWordDying), 0);

  std::vector<int> explosions;
  std::vector<int> paid;
  int dyingAt = -1;
  int released = -1;
  for (int t = 0; t < 200; ++t) {
    if (t == kMissedTries * c.period) {
      filling = false;
      EmptyPoolOfFillers();
    }
    const int points = PopupPoints();
    RunFrames(1);
    if (b->state != kActorLive || b->type != c.type) {
      released = t;
      break;
    }
    for (int n = NewChainExplosions(c); n > 0; --n) explosions.push_back(t);
    if (PopupPoints() > points) {
      paid.push_back(t);
      EXPECT_EQ(PopupPoints() - points, c.score);
    }
    if (dyingAt < 0 && b->Word(kWordDying) != 0) dyingAt = t;
    if (dyingAt >= 0) {
      EXPECT_EQ(b->Word(kWordDying), 1) << t;
    }
  }
  EXPECT_EQ(explosions, c.explosions);
  EXPECT_EQ(paid, std::vector<int>{c.paidAt});
  EXPECT_EQ(dyingAt, c.paidAt);
  EXPECT_EQ(released, c.paidAt + c.releasedAfter);
}

INSTANTIATE_TEST_SUITE_P(FourBosses, FinalBlastsTest, testing::Values(kMidBoss2, kBattleship, kStage1Boss, kLastBoss),
                         [](const testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

}  // namespace
