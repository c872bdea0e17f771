// Stand-in for the play scene's globals until the play scene lands.
#include "game/play_scene.h"

int32_t gStageState = kStagePlaying;
int32_t gStageClock = 0;
int32_t gLastBossDown = 0;
Actor* gPlayerActor = nullptr;
