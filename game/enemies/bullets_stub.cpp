// Placeholder handlers for enemy bullets and missiles: stand-ins until that
// family is built, each releasing its actor on its first turn. Delete this file
// when the real ones land.
#include "game/actor_types.h"

void UpdateMissile() { gCurrentActor->state = kActorRelease; }
void UpdateBullet2() { gCurrentActor->state = kActorRelease; }
void UpdateBullet() { gCurrentActor->state = kActorRelease; }

// The firing routines throw nothing until the real ones land.
#include "game/enemies/bullets.h"

void FireMissile(int, float, float, float, Actor*, float, float, float, float, float, float, float, float) {}
Actor* FireBullet(float, float, float, Actor*, float, float, float, float) { return nullptr; }
Actor* FireBullet2(float, float, float, Actor*, float, float, float, float) { return nullptr; }
Actor* FireThreeWayBullets(float, float, float, Actor*, float, float) { return nullptr; }
