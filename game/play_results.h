// The results of the current run, reset when play is entered.
#pragma once

#include <cstdint>

extern int32_t gTotalScore;
extern int32_t gShieldDamage;
extern int32_t gChargeBombsUsed;
extern int32_t gKills;
extern int32_t gStageIndex;    // 0..2, the stage being played
extern int32_t gStartedLater;  // 1 when the run began past the first stage
extern int32_t gStartStage;    // the first stage of a run from the title (a setting)
