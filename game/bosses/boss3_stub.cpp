// Placeholder handlers for the last boss and its turrets: stand-ins until that
// family is built, each releasing its actor on its first turn. Delete this file
// when the real ones land.
#include "game/actor_types.h"

void UpdateBoss3() { gCurrentActor->state = kActorRelease; }
void UpdateBoss3Turret() { gCurrentActor->state = kActorRelease; }
