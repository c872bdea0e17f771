// Placeholders for spark sprays, the charge-up effect and flame arcs: stand-ins
// until that family is built. The handlers release their actor on its first
// turn and a spray spawns nothing.
#include "game/actor_types.h"
#include "game/effects/sparks.h"

void UpdateSparkSpray() { gCurrentActor->state = kActorRelease; }
void UpdateChargeUpEffect() { gCurrentActor->state = kActorRelease; }
void UpdateFlameArc() { gCurrentActor->state = kActorRelease; }
Actor* SpawnSparkSpray(float x, float y, float z, float minR, float minG, float minB, float speed, int life, int count,
                       float driftX, float driftY, float driftZ, float damping, int boost) {
  return nullptr;
}
void SpawnFlameArc(Actor*, float) {}
void ResetSparkBlocks() {}
void ResetFlameArcBlocks() {}
