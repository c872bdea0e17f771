// The gunship helicopters: they fly toward a point ahead of the fighter while
// keeping their nose on it, under a rotor of four billboard blades.
#pragma once

#include "engine/graphics/sprites.h"
#include "game/actor.h"

extern const AnimFrame gRotorBladeFrame;

// Live enemies other than the current actor that fly (y above 0) more than 10
// units nearer the near edge than it.
int CountFlyingEnemiesNearer();

// The work words of the helicopters (beside the enemy words of enemy_kit.h).
namespace helicopter_words {

constexpr FloatWord kWordHeading{64};
constexpr FloatWord kWordHeadingRate{65};
constexpr FloatWord kWordHeadingAccel{73};
constexpr IntWord kWordFirstBlade{74};
constexpr FloatWord kWordRotorAngle{78};
constexpr IntWord kWordVariant{89};  // 1 or 2, by type

}  // namespace helicopter_words
