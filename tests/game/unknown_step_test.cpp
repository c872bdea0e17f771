// A step beyond the last of a machine is a fault of the code: the debug build
// stops at once with a report that names it, instead of running the last step
// or the every-frame step. Here the handler of every actor type, every task
// routine and scene function; and in a release build, every scene leaving.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/scene_table.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/button_config.h"
#include "frontend/ranking.h"
#include "frontend/replay_browser.h"
#include "frontend/replay_save.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/actor_types.h"
#include "game/demo_logo.h"
#include "game/enemies/lasers.h"
#include "game/play_results.h"
#include "game/scoring.h"
#include "game/stage_draw.h"
#include "tests/game/bosses/stage_boss_fixture.h"
#include "tests/harness/harness.h"
#include "tools/effect_viewer.h"
#include "tools/model_viewer.h"
#include "tools/test_menu.h"

namespace {

// Every type of play and the title's smoke. Each machine is met on a plain
// actor: the step alone decides. Two check what they follow before their
// steps and are given it: a beam its live turret, the boss gauge its boss
// (which its set-up records).
std::vector<const ActorType*> StepMachineTypes() {
  std::vector<const ActorType*> types(std::begin(kPlayActorTypes), std::end(kPlayActorTypes));
  types.push_back(&TitleParticlesType);
  return types;
}

// One case a type, named by it, so that the cases run side by side: each
// report is a death test, and every one of them starts the program anew.
class UnknownActorStepTest : public StageBossTest, public ::testing::WithParamInterface<const ActorType*> {};

TEST_P(UnknownActorStepTest, AStepBeyondTheLastStopsADebugBuildWithAReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ActorType* type = GetParam();
  const ActorType plain = {};
  Actor* followed = SpawnActor(&plain, 0.0f, 60.0f, -200.0f, nullptr, nullptr);
  Actor* a = SpawnActor(&plain, 0.0f, 60.0f, -200.0f, nullptr, nullptr);
  ASSERT_NE(followed, nullptr);
  ASSERT_NE(a, nullptr);
  followed->type = type == &LaserBeamType ? &BattleshipLaserTurretType : &LastBossTurretType;
  a->Word(laser_words::kWordTurret) = followed;
  a->type = type;
  gCurrentActor = a;
  if (type == &BossGaugeType) {
    a->Word(kWordOwner) = followed;
    a->step = kActorSetUp;
    type->handler();
  }
  a->step = 99;
  EXPECT_DEBUG_DEATH(type->handler(), std::string(type->name) + "\\) is at step 99, which its handler does not know");
  FreeActor(a);
  FreeActor(followed);
}

INSTANTIATE_TEST_SUITE_P(EveryType, UnknownActorStepTest, ::testing::ValuesIn(StepMachineTypes()),
                         [](const ::testing::TestParamInfo<const ActorType*>& info) {
                           return std::string(info.param->name);
                         });

// A task routine or a scene function, named by it.
struct StepMachine {
  std::string name;
  TaskRoutine routine = nullptr;
  const SceneEntry* scene = nullptr;
};

void PrintTo(const StepMachine& m, std::ostream* os) { *os << m.name; }

// Every task routine, and every scene of the scene table, so that a scene
// added there is met here.
std::vector<StepMachine> TaskAndSceneMachines() {
#define KORVAN_ROUTINE(routine) StepMachine{#routine, routine}
  std::vector<StepMachine> machines = {
      KORVAN_ROUTINE(RunActorTask),           KORVAN_ROUTINE(RunStageDrawTask),
      KORVAN_ROUTINE(RunPlayCameraTask),      KORVAN_ROUTINE(RunSettingsMenuTask),
      KORVAN_ROUTINE(RunButtonConfigTask),    KORVAN_ROUTINE(RunTitleMenuTask),
      KORVAN_ROUTINE(RunTestMenuTask),        KORVAN_ROUTINE(RunXFileViewerCameraTask),
      KORVAN_ROUTINE(RunXFileViewerMenuTask), KORVAN_ROUTINE(RunLogoTask),
      KORVAN_ROUTINE(RunTitleShipTask),       KORVAN_ROUTINE(RunSaveReplayTask),
      KORVAN_ROUTINE(RunRankingShipTask),     KORVAN_ROUTINE(RunReplayBrowserTask),
      KORVAN_ROUTINE(RunEffectViewerTask),    KORVAN_ROUTINE(RunEffectViewerCameraTask),
      KORVAN_ROUTINE(RunXFileViewerTask),     KORVAN_ROUTINE(RunScoreTask),
      KORVAN_ROUTINE(RunScorePopupTask),      KORVAN_ROUTINE(RunDemoLogoTask),
  };
#undef KORVAN_ROUTINE
  for (const SceneEntry& row : gSceneTable) machines.push_back({"Scene" + std::to_string(row.scene), nullptr, &row});
  return machines;
}

// One case a machine, so that the cases run side by side: each report is a
// death test, which starts the program anew. The release build goes on past
// the report, into the step these routines run every frame, which needs a
// whole scene around it: only the debug build's report is checked.
class UnknownStepTest : public StageBossTest, public ::testing::WithParamInterface<StepMachine> {};

TEST_P(UnknownStepTest, ATaskOrSceneStepBeyondTheLastStopsADebugBuildWithAReport) {
#ifdef NDEBUG
  GTEST_SKIP() << "only a debug build reports an unknown step";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const StepMachine& machine = GetParam();
  if (machine.routine != nullptr) {
    constexpr int kSlot = kTaskSlotCount - 1;
    Task* task = &gTaskList[kSlot];
    SetTaskAt(machine.routine, kSlot);
    task->step = 99;
    EXPECT_DEATH(machine.routine(task),
                 "task " + std::to_string(kSlot) + " is at step 99, which its routine does not know");
    task->status = kTaskFree;
    return;
  }
  const SceneId running = gCurrentScene;
  const int32_t step = gSceneStep;
  gCurrentScene = machine.scene->scene;
  gSceneStep = 99;
  EXPECT_DEATH(machine.scene->function(), "scene " + std::to_string(machine.scene->scene) +
                                              " is at step 99, which its scene function does not know");
  gCurrentScene = running;
  gSceneStep = step;
}

// Named by the suite alone, as the optimised build's run of these tests
// finds them.
INSTANTIATE_TEST_SUITE_P(, UnknownStepTest, ::testing::ValuesIn(TaskAndSceneMachines()),
                         [](const ::testing::TestParamInfo<StepMachine>& info) { return info.param.name; });

// A release build reports nothing and leaves: every scene of the table, met
// at a step it does not know once it runs, goes its way out within the frame,
// so that the next frame sets another scene up and the game never sits in a
// dead scene. The title leaves for the scene its menu chose, here the ranking.
class UnknownSceneStepTest : public harness::GameTest {};

TEST_F(UnknownSceneStepTest, EverySceneAtAStepBeyondTheLastLeavesInARelease) {
#ifndef NDEBUG
  GTEST_SKIP() << "a debug build stops at the report";
#endif
  for (int scene = 0; scene < kSceneCount; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    gTotalScore = 100;  // a result for the name entry to take
    gStageReached = 1;
    harness::EnterScene(static_cast<SceneId>(scene), kSceneTitle);
    harness::RunFrames(5);
    EXPECT_EQ(gCurrentScene, scene) << "left before the test";
    if (gCurrentScene == scene) {
      gTitleNextScene = kSceneRanking;
      gSceneStep = 99;
      harness::RunFrames(1);
      EXPECT_NE(gCurrentScene, scene);
      EXPECT_EQ(gSceneStep, kSceneSetUp);
    }
    harness::StopGame();
    ASSERT_TRUE(harness::StartGame());
  }
}

}  // namespace
