// The task list: a fixed list of 32 routines that a scene runs every frame.
#pragma once

#include <cstdint>

struct Task;
using TaskRoutine = void (*)(Task* task);

struct Task {
  TaskRoutine routine;
  uint8_t status;  // 0 free, 1 running, 2 suspended
  uint8_t step;
  int32_t counter;
  int32_t pausable;
  uint8_t local[112];
};
