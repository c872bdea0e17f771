// A step that a handler's step machine does not know is a fault of the code:
// the debug build stops at once with a report that names the step.
#include <gtest/gtest.h>

#include <string>

#include "app/scene_table.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/button_config.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/actor_types.h"
#include "game/stage_draw.h"
#include "tests/game/bosses/stage_boss_fixture.h"

namespace {

using StepMachineTest = StageBossTest;

TEST_F(StepMachineTest, AnUnknownStepStopsADebugBuildWithAReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ActorType* const types[] = {
      &MidBoss1Type,
      &MidBoss2Type,
      &BattleshipType,
      &BattleshipTurretType,
      &Boss1Type,
      &Boss2HeadType,
      &Boss2BodyType,
      &Boss3Type,
      &Boss3TurretType,
      &BigHelicopterType,
      &BigHelicopterRotorType,
      &SnakeHeadType,
      &SnakeBodyType,
      &TankTurretType,
      &RockType,
      &ShieldItemType,
      &EndingBarrageType,
      &FormationSpawnerType,
      &FormationFighterType,
      &Helicopter1Type,
      &CameraRigType,
      &TitleParticlesType,
  };
  // Each machine is met on a plain actor: the step alone decides.
  const ActorType plain = {};
  for (const ActorType* type : types) {
    Actor* a = SpawnActor(&plain, 0.0f, 60.0f, -200.0f, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    a->type = type;
    a->step = 99;
    gCurrentActor = a;
    EXPECT_DEBUG_DEATH(type->handler(), "is at step 99, which its handler does not know") << type->modelFile;
    FreeActor(a);
  }
}

// Task routines and scene functions whose machines have no catch-all step
// report an unknown one the same way, naming the slot or the scene.
TEST_F(StepMachineTest, AnUnknownTaskOrSceneStepStopsADebugBuildWithAReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TaskRoutine routines[] = {
      RunActorTask, RunStageDrawTask, RunPlayCameraTask, RunSettingsMenuTask, RunButtonConfigTask,
  };
  Task* task = &gTaskList[kTaskSlotCount - 1];
  for (const TaskRoutine routine : routines) {
    SetTaskAt(routine, kTaskSlotCount - 1);
    task->step = 99;
    EXPECT_DEBUG_DEATH(routine(task), "task 31 is at step 99, which its routine does not know");
  }
  task->status = kTaskFree;

  const struct {
    SceneId scene;
    void (*function)();
  } scenes[] = {
      {kSceneRanking, RunRankingScene},           {kSceneNameEntry, RunRankingScene},
      {kSceneSettings, RunSettingsScene},         {kSceneReplayBrowser, RunReplayBrowserScene},
      {kSceneSaveReplay, RunSaveReplayScene},     {kSceneTestMenu, RunTestMenuScene},
      {kSceneOptionMenu, RunOptionMenuScene},     {kSceneXFileViewer, RunXFileViewerScene},
      {kSceneButtonConfig, RunButtonConfigScene}, {kSceneEffectViewer, RunEffectViewerScene},
  };
  const SceneId running = gCurrentScene;
  const int32_t step = gSceneStep;
  for (const auto& c : scenes) {
    gCurrentScene = c.scene;
    gSceneStep = 99;
    const std::string report =
        "scene " + std::to_string(c.scene) + " is at step 99, which its scene function does not know";
    EXPECT_DEBUG_DEATH(c.function(), report);
  }
  gCurrentScene = running;
  gSceneStep = step;
}

}  // namespace
