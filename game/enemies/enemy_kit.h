// Small pieces every enemy, projectile and turret handler shares: damage,
// screen tests, the fighter's position and checks on stored references.
#pragma once

#include "platform/maths.h"

struct Actor;
struct ActorType;

// Takes damage off a victim that still has hit points, never below 0.
void TakeHitPoints(Actor* victim, int damage);
// The world point projected to the back buffer lies more than `margin`
// pixels outside it on some side (or behind the camera).
bool IsOutsideScreen(const Vec3& p, float margin);
// margin <= x < width - margin and margin <= y < height - margin.
bool IsWellOnScreen(const Vec3& p, float margin);
// The fighter's position; the origin while there is no fighter.
Vec3 PlayerPosition();
// The horizontal unit vector (sin yaw, 0, cos yaw) for a yaw in degrees.
Vec3 HeadingVector(float yawDegrees);
// ... and that actor's word 60 (its owner) is still `owner`.
bool IsAttachmentOf(const Actor* ref, const ActorType* type, const Actor* owner);
