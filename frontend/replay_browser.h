// The replay browser.
#pragma once

#include "frontend/replay_file.h"

// The header of the selected replay; during playback the one whose score and
// damage the play scene compares with the run's.
extern ReplayHeader gSelectedReplayHeader;
