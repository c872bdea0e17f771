// The results of the current run: written by play, read by the front end
// (ranking, replay saving, game over, replay browser).
#pragma once

#include <cstdint>

#include "platform/clock.h"

// Verdict of the last replay playback, shown by the replay browser.
enum ReplayResult : int32_t {
  kReplayResultNone = 0,
  kReplayResultMatch = 1,
  kReplayResultMismatch = -1,
  kReplayResultAborted = -2,
};

constexpr int32_t kScoreLimit = 99999999;
constexpr int kFinishDateSize = 17;

extern int32_t gTotalScore;       // within +-kScoreLimit; zeroed on entering play
extern int32_t gStageScore;       // within +-kScoreLimit; zeroed at each stage start
extern int32_t gShieldDamage;     // hits taken in the run
extern int32_t gChargeBombsUsed;  // full charge-bomb salvos of the run
extern int32_t gKills;            // awards of 0 points or more
extern int32_t gTimeBonus;        // the last stage's time bonus
extern int32_t gStageReached;     // 0..2, 3 when every stage was cleared
extern char gFinishDate[kFinishDateSize];
extern int32_t gStageIndex;    // 0..2
extern int32_t gStartedLater;  // 1 when the run started past the first stage
extern int32_t gStartStage;    // the first stage of a run from the title (a setting)
extern int32_t gReplayResult;  // ReplayResult

// Writes the date a run finished into gFinishDate: "%d/%d/%d %d:%d" (year,
// month, day, hour, minute, no leading zeros) cut at its 16th character, or
// "--/--/-- --:--" when there is no date. Every byte after the terminator is
// zero, so that nothing of an earlier date reaches the ranking or a replay.
void SetFinishDate(const plat::LocalDate* date);
