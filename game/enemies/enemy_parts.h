// Pieces the helicopters, formation fighters, snake, tank turret, rock and
// shield item share: the shadow under them, the stop requests to their
// attachments, the debris thrown at a death and the blink of a dying enemy.
#pragma once

#include "platform/maths.h"

struct Actor;
struct ActorType;

// A ShadowType at (x, 0.1, z) with the owner's model; its word 60 = the owner,
// the owner's word 88 = the shadow (left 0 when the pool is full).
void AttachShadow(Actor* owner);
// Clears the owner word of the shadow in word 88 while it is still this
// owner's shadow.
void DetachShadow(Actor* owner);
// Sets the stop word (74) of the attachment in `word` while that slot still
// holds an attachment of `type` owned by `owner`.
void StopAttachment(Actor* owner, int word, const ActorType* type);
// `count` pieces thrown from the actor's position, each with the draws
// direction x, y, z, spin z, y, x and speed, in that order.
void ThrowDebris(const Actor* a, int count, float factor, float addedSpeed);
// Hidden on the frames a dying enemy is not shown, shown on the others.
void BlinkWhileDying(Actor* a);
// The point `distance` ahead of the fighter (its position when there is none).
Vec3 PointAheadOfPlayer(float distance);
// The fighter is within range of a shot and the actor is well on screen.
bool MayFireAt(const Actor* a, float distanceToPlayer, float minDistance);
// Distance to the fighter; 0 while there is none (nothing is then in range).
float DistanceToPlayer(const Actor* a);
// The near edge of the playfield has been passed by `margin`.
bool IsPastNearEdge(const Actor* a, float margin);
// Roll toward +max (turn < 0) or -max (turn > 0) by `rate`, or 1 degree back
// toward level when the turn is 0.
void BankForTurn(Actor* a, int turn, float maxBank, float rate);
