// Collision queries: each handler asks which live actors of some categories
// its own actor overlaps, and the contact pushes built on that question.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

// The contact-pushed flag is kWordPushed of game/actor.h.

// The next actor at or after slot *cursor whose category is in the mask and
// that overlaps self; the cursor rests on the hit's slot. Spheres count at
// 0.8 of their radius; centres and boxes go through each actor's world.
Actor* FindCollision(const Actor* self, uint32_t categoryMask, int* cursor);
// Distances between sphere centres taken at position, without rotation or
// scale.
float DistanceBetweenActors(const Actor* a, const Actor* b);
float DistanceActorToPoint(const Actor* a, const Vec3* p);
float DotXZ(const Vec3* a, const Vec3* b);
// Pushes self and the first actor of the mask touching it apart, with sparks
// and a spin kick; a fighter pushed while not flashing is hit.
void ResolveContactPush(Actor* self, uint32_t categoryMask);
// Nudges self away from the first actor of the mask touching it.
void ApplySeparationPush(Actor* self, uint32_t categoryMask);
