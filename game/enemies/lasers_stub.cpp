// Placeholder handlers for laser beams and laser bolts: stand-ins until that
// family is built, each releasing its actor on its first turn. Delete this file
// when the real ones land.
#include "game/actor_types.h"

void UpdateLaserBeam() { gCurrentActor->state = kActorRelease; }
void UpdateLastBossLaserBeam() { gCurrentActor->state = kActorRelease; }
void UpdateLaserBolt() { gCurrentActor->state = kActorRelease; }

#include "game/enemies/lasers.h"

Actor* FireLaserBolt(Actor*, Actor*, float, float, float, float, float, float, float, float, int) { return nullptr; }
