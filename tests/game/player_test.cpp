// The fighter under scripted input: movement, the charge and its salvo of
// bombs, automatic fire, and the fly-out after a stage.
#include <cmath>
#include <set>
#include <vector>

#include "engine/graphics/billboards.h"
#include "engine/input/input.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/player_shots.h"
#include "game/scoring.h"
#include "game/stage_script.h"
#include "tests/game/play_harness.h"

namespace {

constexpr InputWord kA = 0x1;  // the default masks: A is button 1, B button 2
constexpr InputWord kB = 0x2;

class PlayerTest : public PlayHarness {
 protected:
  void SetUp() override {
    PlayHarness::SetUp();
    EnterPlay();
    Frames(2);
    RunEntry();
  }

  // Runs frames with `word` held, noting the bombs that appear.
  void FramesNotingBombs(int count, InputWord word = 0) {
    for (int i = 0; i < count; ++i) {
      Frame(word);
      for (int slot = 0; slot < kActorCount; ++slot) {
        const Actor& a = gActors[slot];
        const bool isBomb = a.state != kActorFree && a.type == &ChargeBombType;
        if (isBomb && !liveBombs.count(slot)) {
          bombFrames.push_back(frames);
          bombSpeeds.push_back(a.Word(shot_words::kWordForwardSpeed));
        }
        if (isBomb) {
          liveBombs.insert(slot);
        } else {
          liveBombs.erase(slot);
        }
      }
    }
  }

  std::set<int> liveBombs;
  std::vector<uint32_t> bombFrames;
  std::vector<float> bombSpeeds;
};

TEST_F(PlayerTest, MovesEightWaysWithUpAndLeftWinning) {
  struct Case {
    InputWord held;
    float dx, dz;
  } cases[] = {
      {kInputUp, 0.0f, -2.2f},
      {kInputDown, 0.0f, 2.2f},
      {kInputLeft, -2.2f, 0.0f},
      {kInputUp | kInputLeft, -1.55565f, -1.55565f},
      {kInputDown | kInputRight, 1.55565f, 1.55565f},
      {kInputUp | kInputDown, 0.0f, -2.2f},
      {kInputLeft | kInputRight, -2.2f, 0.0f},
      {0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const Vec3 before = gPlayerActor->position;
    Frame(c.held);
    const Vec3 moved = gPlayerActor->position - before - gScrollDelta;
    EXPECT_NEAR(moved.x, c.dx, 1e-4f);
    EXPECT_NEAR(moved.z, c.dz, 1e-4f);
    Frame();
  }
}

TEST_F(PlayerTest, BanksFiveDegreesAFrameUpToTwenty) {
  for (int i = 1; i <= 6; ++i) {
    Frame(kInputRight);
    EXPECT_FLOAT_EQ(gPlayerActor->rotation.z, -std::min(5.0f * i, 20.0f));
  }
  Frame();
  EXPECT_FLOAT_EQ(gPlayerActor->rotation.z, -15.0f);
}

TEST_F(PlayerTest, StopsAtTheFarEdge) {
  Frames(200, kInputUp);
  EXPECT_FLOAT_EQ(gPlayerActor->position.z, gPlayfieldCorners[0].z);
  EXPECT_EQ(gPlayerActor->Word(player_words::kWordForward), 0.0f);
}

TEST_F(PlayerTest, AShortPressDropsOneBomb) {
  FramesNotingBombs(1, kA);
  FramesNotingBombs(40);
  EXPECT_EQ(bombFrames.size(), 1u);
  EXPECT_EQ(gChargeBombsUsed, 0);
  EXPECT_EQ(gBombCooldown, 0);
}

TEST_F(PlayerTest, AFullChargeDropsEightBombsOneEveryFifthFrame) {
  const int32_t shotsBefore = gShotCount;
  const uint32_t start = frames;
  std::vector<std::pair<int, std::string>> countdown;
  for (int i = 0; i < 101; ++i) {
    FramesNotingBombs(1, kA);
    for (const char* t : {"4", "3", "2", "1", "Ready!!"}) {
      if (TextQueued(t) && (countdown.empty() || countdown.back().second != t)) {
        countdown.push_back({static_cast<int>(frames - start), t});
      }
    }
    EXPECT_LE(gShotCount, shotsBefore);  // no volley while A is held
  }
  EXPECT_EQ(gChargeFrames, 100);
  EXPECT_EQ(gPendingSalvo, 8);
  const std::vector<std::pair<int, std::string>> expected = {
      {20, "4"}, {40, "3"}, {60, "2"}, {80, "1"}, {100, "Ready!!"}};
  EXPECT_EQ(countdown, expected);
  EXPECT_TRUE(bombFrames.empty());

  FramesNotingBombs(1);  // release
  EXPECT_EQ(gChargeBombsUsed, 1);
  EXPECT_EQ(gBombCooldown, 179);
  FramesNotingBombs(50);
  ASSERT_EQ(bombFrames.size(), 8u);
  for (size_t i = 1; i < bombFrames.size(); ++i) EXPECT_EQ(bombFrames[i] - bombFrames[i - 1], 5u);
  const std::vector<float> speeds = {6, 9, 12, 15, 18, 21, 24, 27};
  EXPECT_EQ(bombSpeeds, speeds);
}

TEST_F(PlayerTest, AFullChargeInTheSecondAngleModeDropsFour) {
  Frame(kB);
  Frame();
  EXPECT_EQ(gBombAngleMode, 1);
  FramesNotingBombs(101, kA);
  EXPECT_EQ(gPendingSalvo, 4);
  FramesNotingBombs(40);
  EXPECT_EQ(bombFrames.size(), 4u);
  EXPECT_EQ(gChargeBombsUsed, 1);
  EXPECT_EQ(gSalvoAngleMode, 1);
}

TEST_F(PlayerTest, FiresFourShotsEverySixthFrameWithOneDrawEach) {
  // Only the fighter may draw here: the waves and what they sent are cleared.
  gWaveHold = 1;
  for (Actor& a : gActors) {
    if (a.state == kActorFree) continue;
    const uint32_t opposition = kCategoryEnemy | kCategoryEnemyBullet | kCategoryEnemyMissile;
    if (a.type->handler == UpdateWaveGenerator || (a.type->category & opposition) != 0) FreeActor(&a);
  }
  // A spray that takes a slot the pass has already gone by this frame draws
  // on the next, so each volley is counted over its frame and the next one.
  std::vector<int32_t> draws;
  std::vector<int> volleyFrames;
  for (int i = 0; i < 61; ++i) {
    const int32_t shots = gShotCount;
    const int32_t before = gRandomCallCount;
    Frame();
    draws.push_back(gRandomCallCount - before);
    if (gShotCount > shots && i < 60) {
      volleyFrames.push_back(i);
      EXPECT_EQ(gShotCount - shots, 4);
    }
  }
  for (int i : volleyFrames) {
    // One draw per shot, and the muzzle spray each shot throws in its
    // first frame draws five values for each of its three sparks.
    EXPECT_EQ(draws[i] + draws[i + 1], 4 + 4 * 3 * 5) << i;
  }
  EXPECT_EQ(volleyFrames.size(), 10u);
}

TEST_F(PlayerTest, HitPointsReadMinusOneAfterEveryFrame) {
  gPlayerActor->hitPoints = 5;
  Frame();
  EXPECT_EQ(gPlayerActor->hitPoints, -1);
}

TEST(ShipFlyOut, EndsAtItsRestingPointAlsoWhenShorterThanAFrame) {
  const Vec3 rig = {10.0f, 0.0f, -500.0f};
  struct Case {
    Vec3 start;
    int32_t end;
  } cases[] = {{{10.0f, 60.0f, -660.0f}, 180}, {{10.05f, 60.0f, -410.0f}, 0}, {{10.0f, 60.0f, -410.0f}, 0}};
  for (const Case& c : cases) {
    BuildShipFlyOutPath(c.start, rig);
    EXPECT_EQ(gShipPathEnd, c.end);
    Vec3 p;
    float roll = 0.0f;
    for (int i = 0; i <= c.end + 1; ++i) StepShipPath(&p, &roll);
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.z));
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 60.0f, 1e-3f);
    EXPECT_NEAR(p.z, 90.0f, 1e-3f);
  }
}

}  // namespace

namespace {

using ContrailTest = PlayHarness;

int ContrailQuads() {
  const ParticleSet& set = gParticleSets[gPlayerActor->Word(player_words::kWordParticleSet)];
  int n = 0;
  for (int i = 0; i < kParticlesPerSet; ++i) n += set.billboards[i] != -1 ? 1 : 0;
  return n;
}

TEST_F(ContrailTest, RibbonsTrailTheEntryAndFadeOutInPlay) {
  EnterPlay();
  Frames(2);
  ASSERT_NE(gPlayerActor, nullptr);
  EXPECT_EQ(ContrailQuads(), 0);  // one point of history
  Frames(40);
  EXPECT_EQ(ContrailQuads(), 58);  // two ribbons of 29 quads
  const Billboard& quad =
      gBillboardList->billboards[gParticleSets[gPlayerActor->Word(player_words::kWordParticleSet)].billboards[0]];
  EXPECT_EQ(quad.flags & kBillboardWorldCorners, kBillboardWorldCorners);
  EXPECT_FLOAT_EQ(quad.b, 1.0f);
  EXPECT_FLOAT_EQ(std::fabs(quad.corners[1].x - quad.corners[0].x), 1.2f);
  RunEntry();
  Frames(30);
  EXPECT_EQ(ContrailQuads(), 0);
  EXPECT_EQ(gContrailMaxLength, 0);
}

TEST_F(ContrailTest, TheFighterFliesOutAndLeavesAfterTheReport) {
  EnterPlay();
  Frames(2);
  RunEntry();
  AwardScore(1000, nullptr, nullptr, 1);
  gStageState = kStageEnding;
  Frames(183);  // the fighter sees report frame 181: the fly-out starts
  EXPECT_EQ(gPlayerActor->step, player_words::kShipFlyOut);
  Frames(240);  // past report frame 420: the exit path, with its ribbons again
  EXPECT_EQ(gPlayerActor->step, player_words::kShipExit);
  Frames(60);
  EXPECT_GT(gPlayerActor->position.y, 100.0f);
  EXPECT_GT(ContrailQuads(), 0);
}

}  // namespace
