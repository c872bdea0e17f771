#include <gtest/gtest.h>

#include <vector>

#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/small_enemies.h"
#include "game/enemies/snake_tank_rock.h"
#include "game/hud.h"
#include "tests/game/enemies/play_field_fixture.h"

using namespace enemy_words;
using namespace snake_words;
using small_enemy_words::kSmallEnemyRelease;

namespace {

class SnakeTest : public PlayFieldTest {
 protected:
  // Head, bodies and tail in chain order, following word 76 back from the
  // pieces.
  static std::vector<Actor*> Pieces(Actor* head) {
    std::vector<Actor*> chain = {head};
    for (bool found = true; found;) {
      found = false;
      for (Actor& a : gActors) {
        if (a.state == kActorLive && (a.type == &SnakeBodyType || a.type == &SnakeTailType) &&
            a.Word(kWordAhead) == chain.back()) {
          chain.push_back(&a);
          found = true;
          break;
        }
      }
    }
    return chain;
  }
};

TEST_F(SnakeTest, HeadDragsTwelveBodiesAndATailEachTenBehindTheOneAhead) {
  Actor* head = SpawnAt(&SnakeHeadType, 10, {0.0f, 0.0f, -300.0f}, 180.0f);
  RunFrames(1);
  const std::vector<Actor*> chain = Pieces(head);
  ASSERT_EQ(chain.size(), 14u);
  for (size_t k = 1; k < chain.size(); ++k) {
    EXPECT_EQ(chain[k]->type, k == 13 ? &SnakeTailType : &SnakeBodyType) << k;
    EXPECT_GT(ActorSlot(chain[k]), ActorSlot(chain[k - 1]));
    EXPECT_EQ(chain[k]->Word(kWordPiecesBehind), static_cast<int>(13 - k));
    EXPECT_NEAR(Vec3Length(chain[k]->position - chain[k - 1]->position), 10.0f, 1e-3f) << k;
    EXPECT_EQ(chain[k]->drawModeSource, chain[k - 1]);
  }
  // A hit on the head flashes the whole body; a hit on a segment costs it
  // nothing.
  head->flashTimer = 10;
  chain[5]->hitPoints = 0;
  RunFrames(1);
  EXPECT_EQ(chain[5]->hitPoints, -1);
  EXPECT_EQ(head->hitPoints, 800);
  for (size_t k = 1; k < chain.size(); ++k) EXPECT_EQ(chain[k]->flashTimer, 9 + static_cast<int>(k)) << k;
}

TEST_F(SnakeTest, HeadDeathSetsThePiecesOffSevenFramesApartAndOnlyTheHeadScores) {
  Actor* head = SpawnAt(&SnakeHeadType, 10, {0.0f, 0.0f, -300.0f}, 180.0f);
  RunFrames(1);
  const std::vector<Actor*> chain = Pieces(head);
  ASSERT_EQ(chain.size(), 14u);
  head->hitPoints = 0;
  head->Word(kWordMultiplier) = 3;
  std::vector<int> deathFrame(chain.size(), -1);
  int headGone = -1;
  for (int frame = 0; frame < 400; ++frame) {
    RunFrames(1);
    for (size_t k = 0; k < chain.size(); ++k) {
      if (deathFrame[k] < 0 && chain[k]->state == kActorLive && chain[k]->Word(kWordDying) == 1) deathFrame[k] = frame;
    }
    if (headGone < 0 && head->state == kActorFree) headGone = frame;
  }
  EXPECT_EQ(deathFrame[0], 0);
  for (size_t k = 1; k < chain.size(); ++k) EXPECT_EQ(deathFrame[k] - deathFrame[k - 1], 7) << k;
  int multiplier = 0;
  EXPECT_EQ(PopupPoints(&multiplier), 125000);
  EXPECT_EQ(multiplier, 3);
  // Hidden for 180 frames after its 10 dying ones, so the pieces can read it.
  EXPECT_GT(headGone, 190);
  EXPECT_LT(headGone, 195);
  EXPECT_EQ(CountActorsOfType(&SnakeBodyType) + CountActorsOfType(&SnakeTailType), 0);
}

class TurretTest : public PlayFieldTest {
 protected:
  static Actor* TurretOf(const Actor* tank) {
    for (Actor& a : gActors) {
      if (a.state == kActorLive && a.type == &TankTurretType && a.Word(kWordTurretParent) == tank) return &a;
    }
    return nullptr;
  }
};

TEST_F(TurretTest, RidesItsTankBlinksWithItAndGoesTheFrameAfterIt) {
  Actor* tank = SpawnAt(&TankType, 10, {30.0f, 0.0f, -200.0f}, 150.0f);
  RunFrames(1);
  Actor* turret = TurretOf(tank);
  ASSERT_NE(turret, nullptr);
  for (int frame = 0; frame < 30; ++frame) {
    RunFrames(1);
    const Vec3 seat = tank->position + Vec3TransformNormal({0.0f, 5.0f, 0.0f}, tank->world);
    EXPECT_FLOAT_EQ(turret->position.x, seat.x);
    EXPECT_FLOAT_EQ(turret->position.y, seat.y);
    EXPECT_FLOAT_EQ(turret->position.z, seat.z);
    EXPECT_EQ(turret->drawModeSource, tank);
  }
  tank->hitPoints = 0;
  int frames = 0;
  while (tank->step != kSmallEnemyRelease && frames < 40) {
    RunFrames(1);
    ++frames;
    if (tank->step != kSmallEnemyRelease) {
      EXPECT_EQ(turret->flags & kFlagHidden, tank->flags & kFlagHidden) << frames;
    }
  }
  // Once the tank is in its release step the turret steps to its own: both
  // go in the same frame.
  EXPECT_EQ(turret->step, kPieceRelease);
  RunFrames(1);
  EXPECT_EQ(tank->state, kActorFree);
  EXPECT_EQ(CountActorsOfType(&TankTurretType), 0);
}

TEST_F(TurretTest, ANewTankInTheOldTanksSlotIsNotRidden) {
  Actor* tank = SpawnAt(&TankType, 10, {30.0f, 0.0f, -200.0f}, 150.0f);
  ActorType between = MakeTestType();
  SpawnAt(&between, 11, {});
  RunFrames(1);
  Actor* oldTurret = TurretOf(tank);
  ASSERT_NE(oldTurret, nullptr);
  ASSERT_GT(ActorSlot(oldTurret), 11);
  // Between the tank and its turret, within one frame: the tank's slot is
  // freed and a new tank spawned into it.
  bool armed = true;
  gTestTurn = [&](Actor*) {
    if (!armed) return;
    armed = false;
    FreeActor(tank);
    ASSERT_EQ(SpawnActor(&TankType, 0.0f, 0.0f, -250.0f, nullptr, tank), tank);
  };
  RunFrames(2);
  EXPECT_EQ(oldTurret->state == kActorLive && oldTurret->type == &TankTurretType &&
                oldTurret->Word(kWordTurretParent) == tank,
            false);
  EXPECT_EQ(CountActorsOfType(&TankTurretType), 1);  // the new tank's own
  EXPECT_NE(TurretOf(tank), nullptr);
}

class RockTest : public PlayFieldTest {};

TEST_F(RockTest, DriftsAlongItsSpawnLineWithoutScrollAndScoresWhenDestroyed) {
  gScrollDelta = {0.0f, 0.0f, -2.0f};
  Actor* rock = SpawnAt(&RockType, 10, {0.0f, 0.0f, -300.0f});
  RunFrames(1);
  const float drift = rock->Word(kWordDrift);
  EXPECT_TRUE(drift == 0.3f || drift == 0.6f || drift == 0.90000004f || drift == 1.2f || drift == 1.5f) << drift;
  // What it pays stands in its score words from its set-up, as every family's.
  EXPECT_EQ(rock->Word(kWordScore), 40000);
  EXPECT_EQ(rock->Word(kWordMultiplier), 1);
  const Vec3 p0 = rock->position;
  RunFrames(50);
  // The player lies straight ahead along +z: the rock never turns.
  EXPECT_FLOAT_EQ(rock->position.x, p0.x);
  EXPECT_NEAR(rock->position.z, p0.z + 50.0f * drift, 1e-3f);
  EXPECT_FLOAT_EQ(rock->position.y, 60.0f);

  rock->hitPoints = 0;
  rock->Word(kWordMultiplier) = 2;
  const int draws = gRandomCallCount;
  RunFrames(1);
  // The explosion's spin and 70 pieces of debris (seven draws each, and one
  // inside SpawnDebris for the kind of piece, none being made here).
  EXPECT_EQ(gRandomCallCount - draws, 1 + 70 * (7 + 1));
  int multiplier = 0;
  EXPECT_EQ(PopupPoints(&multiplier), 40000);
  EXPECT_EQ(multiplier, 2);
  RunFrames(10);
  EXPECT_EQ(rock->step, kPieceRelease);  // ten dying frames
  RunFrames(1);
  EXPECT_EQ(CountActorsOfType(&RockType), 0);
}

class ShieldItemTest : public PlayFieldTest {};

TEST_F(ShieldItemTest, RestoresFiveSegmentsAndPaysThoseBeyondTwenty) {
  struct Case {
    int32_t before;
    int32_t stage;
    int32_t after;
    int points;
  } cases[] = {
      {10, kStagePlaying, 15, 0},
      {18, kStagePlaying, 20, 300000},
      {20, kStagePlaying, 20, 500000},
      {18, kStageReport, 20, 0},  // the award is ignored in the report
  };
  for (const Case& c : cases) {
    std::memset(static_cast<void*>(gScorePopups), 0, sizeof(gScorePopups));
    gStageState = c.stage;
    gShieldGauge->hitPoints = c.before;
    Actor* item = SpawnAt(&ShieldItemType, 10, gPlayerActor->position);
    RunFrames(2);
    EXPECT_EQ(gShieldGauge->hitPoints, c.after) << c.before;
    EXPECT_EQ(gShieldValue, c.after);
    EXPECT_EQ(PopupPoints(), c.points) << c.before;
    EXPECT_EQ(item->step, kPieceRelease);
    RunFrames(1);
    EXPECT_EQ(CountActorsOfType(&ShieldItemType), 0);
  }
}

TEST_F(ShieldItemTest, SpinsInPlaceUntilTouchedOrPassed) {
  Actor* item = SpawnAt(&ShieldItemType, 10, {0.0f, 0.0f, -300.0f}, 0.0f);
  RunFrames(11);
  EXPECT_FLOAT_EQ(item->rotation.y, 40.0f);
  EXPECT_FLOAT_EQ(item->position.z, -300.0f);
  EXPECT_EQ(gShieldGauge->hitPoints, 20);
  item->position.z = gPlayfieldCorners[2].z + 51.0f;
  RunFrames(2);
  EXPECT_EQ(CountActorsOfType(&ShieldItemType), 0);
}

}  // namespace
