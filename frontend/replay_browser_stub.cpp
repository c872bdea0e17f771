// Stand-in for the replay browser's play-facing state until the browser lands.
#include "frontend/replay_browser.h"

ReplayHeader gSelectedReplayHeader = {};
