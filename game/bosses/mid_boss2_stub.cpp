// Placeholder handlers for mid-boss 2: stand-ins until that family is built,
// each releasing its actor on its first turn. Delete this file when the real
// ones land.
#include "game/actor_types.h"

void UpdateMidBoss2() { gCurrentActor->state = kActorRelease; }
