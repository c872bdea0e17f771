/*
 * Defines the one shared replay header, zeroed at program start.
 */
#include "game/replay_header.h"

ReplayHeader gSelectedReplayHeader = {};
