#include "engine/system/tasks.h"

Task gTaskList[kTaskSlotCount];

namespace {

Task* StartTask(Task* task, TaskRoutine routine) {
  task->status = kTaskRunning;
  task->step = 0;
  task->routine = routine;
  task->counter = 0;
  task->pausable = 1;
  return task;
}

Task* AddFirstFree(TaskRoutine routine, int first, int end) {
  if (first < 0) first = 0;
  if (end > kTaskSlotCount) end = kTaskSlotCount;
  for (int i = first; i < end; ++i) {
    if (gTaskList[i].status == kTaskFree) return StartTask(&gTaskList[i], routine);
  }
  return nullptr;
}

Task* FindTask(TaskRoutine routine, uint8_t status) {
  for (Task& task : gTaskList) {
    if (task.status == status && task.routine == routine) return &task;
  }
  return nullptr;
}

}  // namespace

void ResetTasks() {
  for (Task& task : gTaskList) {
    task.status = kTaskFree;
    task.step = 0;
    task.routine = nullptr;
    task.counter = 0;
    task.pausable = 1;
  }
}

Task* AddTask(TaskRoutine routine) { return AddFirstFree(routine, 0, kTaskSlotCount); }

void SuspendTask(TaskRoutine routine) {
  if (Task* task = FindTask(routine, kTaskRunning)) task->status = kTaskSuspended;
}

void ResumeTask(TaskRoutine routine) {
  if (Task* task = FindTask(routine, kTaskSuspended)) task->status = kTaskRunning;
}

void RunTasks() {
  for (Task& task : gTaskList) {
    if (task.status == kTaskRunning && task.routine != nullptr) task.routine(&task);
  }
}

Task* AddTaskInRange(TaskRoutine routine, uint16_t firstSlot, uint16_t slotCount) {
  return AddFirstFree(routine, firstSlot, static_cast<int>(firstSlot) + slotCount);
}

Task* AddTaskFrom(TaskRoutine routine, int startSlot) {
  return AddFirstFree(routine, startSlot, kTaskSlotCount);
}

Task* SetTaskAt(TaskRoutine routine, int slot) {
  if (slot < 0 || slot >= kTaskSlotCount) return nullptr;
  return StartTask(&gTaskList[slot], routine);
}
