// Placeholder handlers for the serpent boss: stand-ins until that family is
// built, each releasing its actor on its first turn. Delete this file when the
// real ones land.
#include "game/actor_types.h"

void UpdateBoss2Head() { gCurrentActor->state = kActorRelease; }
void UpdateBoss2Segment() { gCurrentActor->state = kActorRelease; }
