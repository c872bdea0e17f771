// The header stored in every replay file, and the one of the replay being
// played back, which the play scene checks the run's result against.
#pragma once

#include <cstdint>

// The 56-byte header of a replay file.
struct ReplayHeader {
  int32_t score;
  int32_t stageReached;
  int32_t shieldDamage;
  int32_t resolution;
  int32_t shipColor;
  char playerName[11];
  char date[17];
  char version[8];
};
static_assert(sizeof(ReplayHeader) == 56);

// The header of the selected replay; during playback the one whose score and
// damage the play scene compares with the run's.
extern ReplayHeader gSelectedReplayHeader;
