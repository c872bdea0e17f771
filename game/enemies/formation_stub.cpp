// Placeholder handlers for formation fighters and their spawner: stand-ins
// until that family is built, each releasing its actor on its first turn.
// Delete this file when the real ones land.
#include "game/actor_types.h"

void UpdateFormationFighter() { gCurrentActor->state = kActorRelease; }
void UpdateFormationSpawner() { gCurrentActor->state = kActorRelease; }
