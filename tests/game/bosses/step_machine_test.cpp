// A step that a handler's step machine does not know is a fault of the code:
// the debug build stops at once with a report that names the step.
#include <gtest/gtest.h>

#include <string>

#include "frontend/title.h"
#include "game/actor_types.h"
#include "tests/game/bosses/stage_boss_fixture.h"

namespace {

using StepMachineTest = StageBossTest;

TEST_F(StepMachineTest, AnUnknownStepStopsADebugBuildWithAReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ActorType* const types[] = {
      &MidBoss1Type,           &MidBoss2Type,       &BattleshipType,       &BattleshipTurretType, &Stage1BossType,
      &SerpentHeadType,        &SerpentBodyType,    &LastBossType,         &LastBossTurretType,   &BigHelicopterType,
      &BigHelicopterRotorType, &SnakeHeadType,      &SnakeBodyType,        &TankTurretType,       &RockType,
      &ShieldItemType,         &EndingBarrageType,  &FormationSpawnerType, &FormationFighterType, &Helicopter1Type,
      &CameraRigType,          &TitleParticlesType,
  };
  // Each machine is met on a plain actor: the step alone decides.
  const ActorType plain = {};
  for (const ActorType* type : types) {
    Actor* a = SpawnActor(&plain, 0.0f, 60.0f, -200.0f, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    a->type = type;
    a->step = 99;
    gCurrentActor = a;
    EXPECT_DEBUG_DEATH(type->handler(), std::string(type->name) + "\\) is at step 99, which its handler does not know");
    FreeActor(a);
  }
}

}  // namespace
