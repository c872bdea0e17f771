// Placeholder handlers for helicopters: stand-ins until that family is built,
// each releasing its actor on its first turn. Delete this file when the real
// ones land.
#include "game/actor_types.h"

void UpdateHelicopter() { gCurrentActor->state = kActorRelease; }
