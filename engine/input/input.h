// Input words, key bindings and the replay buffer.
#pragma once

#include <cstdint>

extern int32_t gReplayPlayback;
