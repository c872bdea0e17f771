// The save-replay screen (scene 9): after the name entry it asks whether to
// keep the run's replay, takes a name and writes the next numbered file.
#pragma once

#include <cstdint>

struct Task;

enum SaveReplayForm : int32_t {
  kSaveFormAsking = 0,
  kSaveFormEditing = 1,
  kSaveFormDiscarding = 2,
};

extern int32_t gSaveReplayForm;

void RunSaveReplayScene();
void RunSaveReplayTask(Task* task);
