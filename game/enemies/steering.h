// Probe steering: which way an actor should turn to bring its nose toward a
// point. Each probe sits on the +heading side of the actor, and actors fly
// along -heading, so +1 means turn toward smaller yaw, -1 toward greater yaw,
// 0 keep the course. The actor is only read.
#pragma once

#include "platform/maths.h"

struct Actor;

// Probes of length 2 at yaw, yaw + 10 and yaw - 10.
int SteerTowardPoint(const Actor* a, Vec3 target);
// Probes of length 2 at yaw and yaw +- step.
int SteerTowardPointByStep(const Actor* a, Vec3 target, float stepDegrees);
// Probes of length 2 at heading and heading +- 10; the yaw is not used.
int SteerHeadingTowardPoint(const Actor* a, Vec3 target, float headingDegrees);
// Probes of length 10 at heading +- 20 only; never 0.
int SteerHeadingTowardPointWide(const Actor* a, Vec3 target, float headingDegrees);
