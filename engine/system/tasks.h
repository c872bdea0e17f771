// The per-scene task list: 32 fixed slots run in slot order once per frame,
// and the developer load bar.
#pragma once

#include <cstdint>

struct Task;
using TaskRoutine = void (*)(Task* task);

enum : uint8_t {
  kTaskFree = 0,
  kTaskRunning = 1,
  kTaskSuspended = 2,
};

struct Task {
  TaskRoutine routine;  // may be null: the slot then runs nothing
  uint8_t status;       // kTaskFree, kTaskRunning or kTaskSuspended
  uint8_t step;         // the routine's step; kTaskSetUp when added
  int32_t counter;      // the routine's own frame or phase counter
  int32_t pausable;     // 1 in every slot
  uint8_t local[112];   // the routine's private data; kept across adds
};

constexpr int kTaskSlotCount = 32;

// Every routine's step machine starts at its set-up: adding a task, or
// resetting the list, puts its step there.
constexpr uint8_t kTaskSetUp = 0;

extern Task gTaskList[kTaskSlotCount];

void ResetTasks();
Task* AddTask(TaskRoutine routine);
void SuspendTask(TaskRoutine routine);
void ResumeTask(TaskRoutine routine);
void RunTasks();
// First free slot among [firstSlot, firstSlot + slotCount) within the list.
Task* AddTaskInRange(TaskRoutine routine, uint16_t firstSlot, uint16_t slotCount);
// First free slot from startSlot to the last one.
Task* AddTaskFrom(TaskRoutine routine, int startSlot);
// Takes the slot whatever it held; null for a slot outside the list.
Task* SetTaskAt(TaskRoutine routine, int slot);

// The default of a routine's step machine: a step the routine does not know is
// a fault of the code, so a debug build reports the task's slot and step and
// stops, as a failed assert does; a release build runs nothing for it.
#ifdef NDEBUG
inline void ReportUnknownTaskStep(const Task*) {}
#else
void ReportUnknownTaskStep(const Task* task);
#endif

// The load bar at the right edge: the share of the frame budget that
// frameMs used, in blue, yellow (half or more) or red (over budget).
void DrawTaskBar(uint32_t frameMs);

// Typed access to a task's local data.
template <typename T>
T* TaskLocal(Task* task) {
  static_assert(sizeof(T) <= sizeof(Task::local), "task data too large");
  return reinterpret_cast<T*>(task->local);
}
