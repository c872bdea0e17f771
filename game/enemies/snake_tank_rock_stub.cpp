// Placeholder handlers for the snake, the tank turret, the rock and the shield
// item: stand-ins until that family is built, each releasing its actor on its
// first turn. Delete this file when the real ones land.
#include "game/actor_types.h"

void UpdateSnakeHead() { gCurrentActor->state = kActorRelease; }
void UpdateSnakeSegment() { gCurrentActor->state = kActorRelease; }
void UpdateTankTurret() { gCurrentActor->state = kActorRelease; }
void UpdateRock() { gCurrentActor->state = kActorRelease; }
void UpdateShieldItem() { gCurrentActor->state = kActorRelease; }
