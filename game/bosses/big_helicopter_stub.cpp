// Placeholder handlers for the big helicopter and its rotor: stand-ins until
// that family is built, each releasing its actor on its first turn. Delete this
// file when the real ones land.
#include "game/actor_types.h"

void UpdateBigHelicopter() { gCurrentActor->state = kActorRelease; }
void UpdateBigHelicopterRotor() { gCurrentActor->state = kActorRelease; }
