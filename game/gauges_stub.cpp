// Placeholder handlers for the shield gauge, the boss gauge and the boss
// warning: stand-ins until that family is built, each releasing its actor on
// its first turn. Delete this file when the real ones land.
#include "game/actor_types.h"

void UpdateShieldGauge() { gCurrentActor->state = kActorRelease; }
void UpdateBossGauge() { gCurrentActor->state = kActorRelease; }
void UpdateBossWarning() { gCurrentActor->state = kActorRelease; }
