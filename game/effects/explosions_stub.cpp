// Placeholder handlers for explosions, fragments, debris and the ending
// barrage: stand-ins until that family is built, each releasing its actor on
// its first turn. Delete this file when the real ones land.
#include "game/actor_types.h"
#include "game/effects/explosions.h"

void UpdateEndingBarrage() { gCurrentActor->state = kActorRelease; }
void UpdateExplosion() { gCurrentActor->state = kActorRelease; }
void UpdateExplosionFragment() { gCurrentActor->state = kActorRelease; }
void UpdateDebris() { gCurrentActor->state = kActorRelease; }
void SpawnDebris(float, float, float, float, float, float, float, float, float, float) {}
