/*
 * Keeps a fixed array of task slots, calls the running ones once per pass, and draws a bar showing
 * how much of the frame was used. The adding functions all claim a slot through StartTask, and
 * RunTasks then hands the routine its own slot, where it keeps its step, counter and private data.
 * Suspending and resuming find a task by its routine, so callers need no slot number. ResetTasks
 * frees the whole list at once, so a scene has to reset before it adds its tasks.
 */
#include "engine/system/tasks.h"

#include <cstdio>
#include <cstdlib>

#include "engine/graphics/device.h"
#include "engine/system/frame_state.h"
#include "platform/video.h"

Task gTaskList[kTaskSlotCount];

namespace {

// The local bytes stay as the slot's last user left them, so a routine must fill in its own data
// in its set-up step.
Task* StartTask(Task* task, TaskRoutine routine) {
  task->status = kTaskRunning;
  task->step = kTaskSetUp;
  task->routine = routine;
  task->counter = 0;
  task->pausable = 1;
  return task;
}

// Both ends are clamped to the list: first 30 and end 38 searches slots 30 and 31. Null when the
// range is empty or holds no free slot.
Task* AddFirstFree(TaskRoutine routine, int first, int end) {
  if (first < 0) first = 0;
  if (end > kTaskSlotCount) end = kTaskSlotCount;
  for (int i = first; i < end; ++i) {
    if (gTaskList[i].status == kTaskFree) return StartTask(&gTaskList[i], routine);
  }
  return nullptr;
}

// The lowest matching slot wins: with one routine running in two slots, a first SuspendTask stops
// the lower one and a second call the other.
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
    task.step = kTaskSetUp;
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
    // Status is read as each slot is reached, so a task added by a running routine still runs in
    // this pass if it landed in a later slot, and waits for the next pass if in an earlier one.
    if (task.status == kTaskRunning && task.routine != nullptr) task.routine(&task);
  }
}

Task* AddTaskInRange(TaskRoutine routine, uint16_t firstSlot, uint16_t slotCount) {
  return AddFirstFree(routine, firstSlot, static_cast<int>(firstSlot) + slotCount);
}

Task* AddTaskFrom(TaskRoutine routine, int startSlot) { return AddFirstFree(routine, startSlot, kTaskSlotCount); }

Task* SetTaskAt(TaskRoutine routine, int slot) {
  if (slot < 0 || slot >= kTaskSlotCount) return nullptr;
  return StartTask(&gTaskList[slot], routine);
}

#ifndef NDEBUG
void ReportUnknownTaskStep(const Task* task) {
  // A routine may also run on a task of its own outside the list (slot -1).
  const bool listed = task >= gTaskList && task < gTaskList + kTaskSlotCount;
  std::fprintf(stderr, "task %d is at step %d, which its routine does not know\n",
               listed ? static_cast<int>(task - gTaskList) : -1, static_cast<int>(task->step));
  std::abort();
}
#endif

// ---- The load bar ------------------------------------------------------------

namespace {

constexpr uint32_t kBarBlue = 0xFF4040FFu;
constexpr uint32_t kBarYellow = 0xFFFFFF40u;
constexpr uint32_t kBarRed = 0xFFFF4040u;

// Pre-transformed vertex with diffuse, specular and one texture coordinate.
struct BarVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};

void DrawBarQuad(float left, float top, float width, float bottom, uint32_t colour) {
  const BarVertex strip[4] = {
      {left, top, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f},
      {left, bottom, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f},
      {left + width, top, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f},
      {left + width, bottom, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f},
  };
  gDevice->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, strip, sizeof(BarVertex));
}

}  // namespace

void DrawTaskBar(uint32_t frameMs) {
  if (gDevice == nullptr) return;
  const RenderStateMask alphaBlending = kMaskAlphaBlendEnable;
  gDevice->SetTexture(0, nullptr);
  PushRenderStates(&alphaBlending);
  gDevice->SetRenderState(plat::kRsAlphaBlendEnable, 0);

  const float w = gScreenWidth;
  const float h = gScreenHeight;
  const float barWidth = 4.0f * w / 640.0f;
  const float left = w - barWidth - 12.0f * w / 640.0f;
  const float top = 0.0f;
  // The budget of a frame is 1000 / gInstantFps ms: infinite when it is 0.
  float height =
      gInstantFps == 0 ? 0.0f : static_cast<float>(frameMs) / (1000.0f / static_cast<float>(gInstantFps)) * h;
  uint32_t colour = kBarBlue;
  // At 60 fps the budget is 16.67 ms, so on a 480-high screen 4 ms gives 115 (blue), 10 ms gives
  // 288 (yellow) and 20 ms gives 576, cut to 480 in red.
  if (height > h) {
    height = h;
    colour = kBarRed;
  } else if (height >= h / 2.0f) {
    colour = kBarYellow;
  }

  if (gDevice->BeginScene()) {
    gDevice->SetVertexShader(plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfSpecular | plat::kFvfTex1);
    DrawBarQuad(left, top, barWidth, top + height, colour);
    DrawBarQuad(left, top + height, barWidth, h, 0);
    gDevice->EndScene();
  }
  PopRenderStates(&alphaBlending);
}
