#include "game/play_results.h"

int32_t gTotalScore = 0;
int32_t gStageScore = 0;
int32_t gShieldDamage = 0;
int32_t gChargeBombsUsed = 0;
int32_t gKills = 0;
int32_t gTimeBonus = 0;
int32_t gStageReached = 0;
char gFinishDate[kFinishDateSize] = {};
int32_t gStageIndex = 0;
int32_t gStartedLater = 0;
int32_t gStartStage = 0;
int32_t gReplayResult = kReplayResultNone;
