/*
 * Checks how the stage clock drives the schedule of a stage. ResetActors picks the script, the
 * test sets the clock, and AdvanceStageScript spawns the rows that have come due, placing them
 * relative to the camera rig, and moves the cursor gStageEventIndex past them. The rig therefore
 * has to be spawned again after each reset, before rows fire.
 */
#include <vector>

#include "game/actor_types.h"
#include "game/play_scene.h"
#include "game/stage_script.h"
#include "tests/game/actor_fixture.h"

namespace {

class StageScriptTest : public ActorPoolTest {
 protected:
  void SetUp() override {
    ActorPoolTest::SetUp();
    gCameraRig = SpawnActor(&CameraRigType, 0, 0, 0, nullptr, nullptr);
    gCameraRig->position = {10, 55, -300};
  }

  // The types of the live actors after the rig, in slot order.
  static std::vector<const ActorType*> Spawned() {
    // Slot 0 is left out because the rig is spawned first into the empty pool.
    std::vector<const ActorType*> types;
    for (int slot = 1; slot < kActorCount; ++slot) {
      if (gActors[slot].state == kActorLive) types.push_back(gActors[slot].type);
    }
    return types;
  }
};

TEST_F(StageScriptTest, RowsFireWhenTheClockReachesThem) {
  ResetActors(gStage1Script);
  gCameraRig = SpawnActor(&CameraRigType, 10, 55, -300, nullptr, nullptr);
  // The fighter's entry holds the clock low: nothing fires before frame 4.
  for (int32_t clock : {0, 1, 2, 3}) {
    gStageClock = clock;
    AdvanceStageScript();
  }
  EXPECT_TRUE(Spawned().empty());

  gStageClock = 4;
  AdvanceStageScript();
  const std::vector<const ActorType*> waves = {&SmallEnemy1WaveType, &SmallEnemy2WaveType,  &SmallEnemy3WaveType,
                                               &SmallEnemy4WaveType, &FormationSpawnerType, &BigHelicopterWaveType};
  EXPECT_EQ(Spawned(), waves);
  // A wave takes the rig's x and z but not its height of 55.
  EXPECT_EQ(gActors[1].position, Vec3(10, 0, -300));
  EXPECT_EQ(gStageEventIndex, 6);

  // The mid-boss's model is lent by the cache; it appears at its offsets
  // from the rig along the world axes, at its own height.
  AddCacheEntry(0, "model\\mboss1.x", 2);
  gCameraRig->rotation = {0, 90, 0};
  gStageClock = 3600;
  AdvanceStageScript();
  Actor* boss = FindActorByType(&MidBoss1Type);
  ASSERT_NE(boss, nullptr);
  // Offsets of 100 and 200 from the rig's (10, -300); the rig's yaw of 90 degrees does not turn
  // them.
  EXPECT_EQ(boss->position, Vec3(110, 0, -100));
}

TEST_F(StageScriptTest, FailedSpawnsAreNotRetriedAndTheCursorRestsAtTheEnd) {
  ResetActors(gStage1Script);
  gCameraRig = SpawnActor(&CameraRigType, 0, 0, 0, nullptr, nullptr);
  // No models are loaded: the mid-boss, the item and the boss cannot appear.
  gStageClock = 1000000;
  AdvanceStageScript();
  EXPECT_EQ(gStageEventIndex, 10);
  EXPECT_EQ(CountActorsOfType(&BossWarningType), 1);
  EXPECT_EQ(Spawned().size(), 7u);

  // The boss could appear now, so its absence shows that the cursor never goes back to a failed
  // row.
  AddCacheEntry(0, "model\\boss1.x", 2);
  for (int i = 0; i < 3; ++i) AdvanceStageScript();
  EXPECT_EQ(CountActorsOfType(&Stage1BossType), 0);
  EXPECT_EQ(gStageEventIndex, 10);
  EXPECT_EQ(Spawned().size(), 7u);
}

TEST_F(StageScriptTest, EachStageStartsItsWavesTogether) {
  struct Case {
    const StageEvent* script;
    size_t frame4Rows;
    size_t rows;
  };
  for (const Case& c : {Case{gStage1Script, 6, 10}, Case{gStage2Script, 9, 14}, Case{gStage3Script, 7, 16}}) {
    ResetActors(c.script);
    gCameraRig = SpawnActor(&CameraRigType, 0, 0, 0, nullptr, nullptr);
    gStageClock = 4;
    AdvanceStageScript();
    EXPECT_EQ(Spawned().size(), c.frame4Rows);
    size_t rows = 0;
    while (c.script[rows].frame != -1) ++rows;
    EXPECT_EQ(rows, c.rows);
  }
  EXPECT_EQ(StageScriptFor(0), gStage1Script);
  EXPECT_EQ(StageScriptFor(1), gStage2Script);
  EXPECT_EQ(StageScriptFor(2), gStage3Script);
  // Indices outside 0 to 2 fall back to the first stage's script.
  EXPECT_EQ(StageScriptFor(3), gStage1Script);
  EXPECT_EQ(StageScriptFor(-1), gStage1Script);
}

TEST_F(StageScriptTest, NoScheduleFiresNothing) {
  ResetActors(nullptr);
  // This clock fires the whole first script in the test above, so the silence here comes from the
  // null schedule.
  gStageClock = 1000000;
  AdvanceStageScript();
  EXPECT_TRUE(Spawned().empty());
  EXPECT_EQ(CountActorsOfType(&BossWarningType), 0);
}

}  // namespace
