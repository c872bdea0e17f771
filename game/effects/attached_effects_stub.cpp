// Placeholder handlers for exhaust emitters, trails, shadows and smoke: stand-
// ins until that family is built, each releasing its actor on its first turn.
// Delete this file when the real ones land.
#include "game/actor_types.h"

void UpdateExhaustEmitter() { gCurrentActor->state = kActorRelease; }
void UpdateTrail() { gCurrentActor->state = kActorRelease; }
void UpdateShadow() { gCurrentActor->state = kActorRelease; }
void UpdateSmokeEmitter() { gCurrentActor->state = kActorRelease; }
void UpdateRisingSmokeEmitter() { gCurrentActor->state = kActorRelease; }
#include "game/effects/attached_effects.h"

Actor* SpawnExhaustEmitter(Actor*, float, float, float, float, float, float, float, float) { return nullptr; }
Actor* SpawnTrail(Actor*, float, float, float, float, float, float, int, float, float, float) { return nullptr; }
Actor* SpawnSmokeEmitter(Actor*, float, float, float, float, float, float) { return nullptr; }
void ResetTrailPool() {}
