// Placeholders for the player's shots, charge bombs, charge glow and the hit on the
// fighter: stand-ins until that family is built. The handlers release their
// actor on its first turn and the hit does nothing.
#include "game/actor_types.h"
#include "game/player_shots.h"

void UpdatePlayerShot() { gCurrentActor->state = kActorRelease; }
void UpdateChargeBomb() { gCurrentActor->state = kActorRelease; }
void UpdateChargeGlow() { gCurrentActor->state = kActorRelease; }
void HitPlayer() {}
