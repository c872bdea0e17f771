// Stage event schedules: the timed spawns that drive each stage, and the
// wave hold through which set pieces pause the waves.
#pragma once

#include <cstdint>

struct ActorType;

// One timed spawn; a frame of -1 ends a schedule, a null type fires nothing.
struct StageEvent {
  int32_t frame;
  const ActorType* type;
  float dx;  // from the camera rig's x
  float y;   // absolute
  float dz;  // from the camera rig's z
};

extern const StageEvent gStage1Script[];
extern const StageEvent gStage2Script[];
extern const StageEvent gStage3Script[];

extern const StageEvent* gStageScript;
extern int32_t gStageEventIndex;
extern int32_t gWaveHold;

// The schedule of a stage index; any index but 1 and 2 takes stage 1's.
const StageEvent* StageScriptFor(int32_t stageIndex);
// Installs a schedule with its cursor on the first row (null = none).
void InstallStageScript(const StageEvent* script);
// Fires every row whose frame has come, in table order.
void AdvanceStageScript();
