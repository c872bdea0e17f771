// Placeholder handlers for small enemies and wave generators: stand-ins until
// that family is built, each releasing its actor on its first turn. Delete this
// file when the real ones land.
#include "game/actor_types.h"

void UpdateSmallEnemy() { gCurrentActor->state = kActorRelease; }
void UpdateWaveGenerator() { gCurrentActor->state = kActorRelease; }
