// Stand-in for the run results until the play scene lands.
#include "game/play_results.h"

int32_t gStageIndex = 0;
