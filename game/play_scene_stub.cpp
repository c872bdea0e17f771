// Stand-in for the play scene's globals until the play scene lands.
#include "game/play_scene.h"

int32_t gStageClock = 0;
Actor* gPlayerActor = nullptr;
