// The gunship helicopters: they fly toward a point ahead of the fighter while
// keeping their nose on it, under a rotor of four billboard blades.
#pragma once

#include "engine/graphics/sprites.h"

extern const AnimFrame gRotorBladeFrame;

// Live enemies other than the current actor that fly (y above 0) more than 10
// units nearer the near edge than it.
int CountFlyingEnemiesNearer();
