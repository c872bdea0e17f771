// The play scene and its stage state.
#pragma once

#include <cstdint>

struct Actor;

extern int32_t gStageClock;
extern Actor* gPlayerActor;
