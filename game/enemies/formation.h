// Formation fighters: chains of small fighters, each following the one spawned
// before it, released a whole chain at a time by one spawner per stage.
#pragma once

#include "game/enemies/wave_generators.h"
#include "platform/maths.h"

// Chain lengths by spawner age, per stage index.
extern const WaveSchedule gFormationSchedules[3];

// The same entry point the wave generators use.
void PickFormationEntryPoint(Vec3* out);
