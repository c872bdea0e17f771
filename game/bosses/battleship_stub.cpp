// Placeholder handlers for the battleship and its turrets: stand-ins until that
// family is built, each releasing its actor on its first turn. Delete this file
// when the real ones land.
#include "game/actor_types.h"

void UpdateBattleship() { gCurrentActor->state = kActorRelease; }
void UpdateBattleshipTurret() { gCurrentActor->state = kActorRelease; }
