// Stand-in for the stage ground until it lands.
#include "game/stage_floor.h"

int SetupStageRendering() { return 1; }
void ReleaseStageRendering() {}
