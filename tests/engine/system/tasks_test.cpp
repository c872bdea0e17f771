#include "engine/system/tasks.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/system/frame_state.h"

namespace {

std::vector<int> gRunLog;

void RoutineA(Task* task) { gRunLog.push_back(static_cast<int>(task - gTaskList)); }
void RoutineB(Task* task) { gRunLog.push_back(100 + static_cast<int>(task - gTaskList)); }

// Adds a RoutineA task into the first free slot the first time it runs.
enum SpawnerStep : uint8_t { kSpawnerAdds = kTaskSetUp, kSpawnerDone };
void Spawner(Task* task) {
  gRunLog.push_back(200 + static_cast<int>(task - gTaskList));
  if (task->step == kSpawnerAdds) {
    task->step = kSpawnerDone;
    AddTask(RoutineA);
  }
}

class TaskListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTasks();
    gRunLog.clear();
  }
};

TEST_F(TaskListTest, AddFillsSlotsInOrderAndRefusesTheThirtyThird) {
  for (int i = 0; i < kTaskSlotCount; ++i) {
    Task* task = AddTask(RoutineA);
    ASSERT_EQ(task, &gTaskList[i]);
    EXPECT_EQ(task->status, kTaskRunning);
    EXPECT_EQ(task->pausable, 1);
  }
  Task before[kTaskSlotCount];
  std::copy(gTaskList, gTaskList + kTaskSlotCount, before);
  EXPECT_EQ(AddTask(RoutineB), nullptr);
  for (int i = 0; i < kTaskSlotCount; ++i) EXPECT_EQ(gTaskList[i].routine, before[i].routine);
}

TEST_F(TaskListTest, RunSkipsNullRoutinesAndSuspendedSlots) {
  AddTask(RoutineA);
  Task* empty = AddTask(nullptr);
  AddTask(RoutineB);
  AddTask(RoutineA);
  EXPECT_EQ(empty->status, kTaskRunning);  // still counts as running
  SuspendTask(RoutineA);                   // only the first one
  RunTasks();
  EXPECT_EQ(gRunLog, (std::vector<int>{102, 3}));
  SuspendTask(RoutineA);  // now the second one
  gRunLog.clear();
  RunTasks();
  EXPECT_EQ(gRunLog, (std::vector<int>{102}));
  ResumeTask(RoutineA);  // the first suspended one
  gRunLog.clear();
  RunTasks();
  EXPECT_EQ(gRunLog, (std::vector<int>{0, 102}));
  SuspendTask(RoutineB);
  SuspendTask(RoutineB);  // none running any more: nothing happens
  EXPECT_EQ(gTaskList[2].status, kTaskSuspended);
  EXPECT_EQ(AddTask(RoutineB), &gTaskList[4]);  // suspended slots are not free
}

TEST_F(TaskListTest, TaskAddedDuringThePassRunsAtOnceOnlyInALaterSlot) {
  AddTask(Spawner);  // slot 0 adds into slot 1: runs in this pass
  RunTasks();
  EXPECT_EQ(gRunLog, (std::vector<int>{200, 1}));

  ResetTasks();
  gRunLog.clear();
  AddTask(RoutineB);
  AddTask(Spawner);
  gTaskList[0].status = kTaskFree;  // slot 0 is free when the spawner runs
  RunTasks();
  EXPECT_EQ(gRunLog, (std::vector<int>{201}));
  gRunLog.clear();
  RunTasks();
  EXPECT_EQ(gRunLog, (std::vector<int>{0, 201}));
}

TEST_F(TaskListTest, AddKeepsLocalDataButClearsStepAndCounter) {
  Task* task = AddTask(RoutineA);
  task->step = 7;
  task->counter = 99;
  task->pausable = 0;
  task->local[0] = 0x5A;
  task->local[111] = 0xA5;
  ResetTasks();
  EXPECT_EQ(task->routine, nullptr);
  EXPECT_EQ(task->pausable, 1);
  Task* again = AddTask(RoutineB);
  ASSERT_EQ(again, task);
  EXPECT_EQ(again->step, kTaskSetUp);
  EXPECT_EQ(again->counter, 0);
  EXPECT_EQ(again->local[0], 0x5A);
  EXPECT_EQ(again->local[111], 0xA5);
}

TEST_F(TaskListTest, PlacementVariantsStayInsideTheList) {
  EXPECT_EQ(AddTaskInRange(RoutineA, 4, 2), &gTaskList[4]);
  EXPECT_EQ(AddTaskInRange(RoutineA, 4, 2), &gTaskList[5]);
  EXPECT_EQ(AddTaskInRange(RoutineA, 4, 2), nullptr);  // range full
  EXPECT_EQ(AddTaskInRange(RoutineA, 30, 100), &gTaskList[30]);
  EXPECT_EQ(AddTaskInRange(RoutineA, 30, 100), &gTaskList[31]);
  EXPECT_EQ(AddTaskInRange(RoutineA, 30, 100), nullptr);  // nothing past slot 31
  EXPECT_EQ(AddTaskInRange(RoutineA, 32, 5), nullptr);
  EXPECT_EQ(AddTaskInRange(RoutineA, 65535, 65535), nullptr);

  EXPECT_EQ(AddTaskFrom(RoutineB, 4), &gTaskList[6]);
  EXPECT_EQ(AddTaskFrom(RoutineB, 40), nullptr);

  gTaskList[6].step = 3;
  EXPECT_EQ(SetTaskAt(RoutineA, 6), &gTaskList[6]);  // whatever it held
  EXPECT_EQ(gTaskList[6].routine, RoutineA);
  EXPECT_EQ(gTaskList[6].step, kTaskSetUp);
  EXPECT_EQ(SetTaskAt(RoutineA, 32), nullptr);
  EXPECT_EQ(SetTaskAt(RoutineA, -1), nullptr);
  EXPECT_EQ(AddTask(RoutineA), &gTaskList[0]);
}

// A routine's or a scene's unknown step is a fault: the debug build stops
// with a report that says where; the release build goes on.
TEST_F(TaskListTest, UnknownTaskAndSceneStepsStopADebugBuildWithAReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  gTaskList[6].step = 42;
  EXPECT_DEBUG_DEATH(ReportUnknownTaskStep(&gTaskList[6]), "task 6 is at step 42, which its routine does not know");
  Task own{};
  own.step = 255;
  EXPECT_DEBUG_DEATH(ReportUnknownTaskStep(&own), "task -1 is at step 255, which its routine does not know");
  const SceneId scene = gCurrentScene;
  const int32_t step = gSceneStep;
  gCurrentScene = kSceneRanking;
  gSceneStep = 17;
  EXPECT_DEBUG_DEATH(ReportUnknownSceneStep(), "scene 5 is at step 17, which its scene function does not know");
  gCurrentScene = scene;
  gSceneStep = step;
}

}  // namespace
