// The play scene and its stage state.
#pragma once

#include <cstdint>

struct Actor;

enum StageState : int32_t {
  kStagePlaying = 0,
  kStageEnding = 1,
  kStageReport = 2,
  kStageGameOver = 3,
};

extern int32_t gStageState;    // StageState
extern int32_t gStageClock;    // frames of the stage; the report timer from kStageEnding on
extern int32_t gLastBossDown;  // 1 from the last boss's set-up until it escapes

extern Actor* gPlayerActor;
