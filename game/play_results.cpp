/*
 * Holds a run's results as plain globals and formats its finish date into a fixed-size,
 * zero-padded field.
 */
#include "game/play_results.h"

#include <cstdio>
#include <cstring>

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

void SetFinishDate(const plat::LocalDate* date) {
  char text[64] = "--/--/-- --:--";
  if (date != nullptr) {
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%d", date->year, date->month, date->day, date->hour, date->minute);
  }
  std::memset(gFinishDate, 0, sizeof gFinishDate);
  // At most 16 of the 17 bytes are copied, so the last zero from memset stays as terminator.
  std::memcpy(gFinishDate, text, strnlen(text, sizeof gFinishDate - 1));
}
