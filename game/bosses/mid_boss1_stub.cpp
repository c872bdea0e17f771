// Placeholder handlers for mid-boss 1: stand-ins until that family is built,
// each releasing its actor on its first turn. Delete this file when the real
// ones land.
#include "game/actor_types.h"

void UpdateMidBoss1() { gCurrentActor->state = kActorRelease; }
