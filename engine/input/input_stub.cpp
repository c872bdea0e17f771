// Stand-in for the input globals until the input module lands.
#include "engine/input/input.h"

int32_t gReplayPlayback = 0;
