// Placeholder handlers for enemy bullets and missiles: stand-ins until that
// family is built, each releasing its actor on its first turn. Delete this file
// when the real ones land.
#include "game/actor_types.h"

void UpdateMissile() { gCurrentActor->state = kActorRelease; }
void UpdateBullet2() { gCurrentActor->state = kActorRelease; }
void UpdateBullet() { gCurrentActor->state = kActorRelease; }
