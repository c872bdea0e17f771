// The snake, the tank's turret, the drifting rock and the shield item.
#pragma once

#include "game/actor.h"

// Touching the fighter restores 5 shield segments; segments beyond 20 are
// paid out at 100,000 points each. The item then ends on its next update.
void CheckShieldItemPickup(Actor* item);

// The work words of the snake, the tank turret, the rock and the shield item
// (beside the enemy words of enemy_kit.h).
namespace snake_words {

// Snake.
constexpr IntWord kWordPiecesBehind{74};
constexpr RefWord kWordAhead{76};
constexpr IntWord kWordBurning{78};
constexpr RefWord kWordHeadSmoke{89};
// Tank turret (its tank in kWordTurretParent).
constexpr IntWord kWordTankDying{60};
constexpr FloatWord kWordTurretStep{72};
constexpr IntWord kWordTurretVariant{89};
// Rock.
constexpr FloatWord kWordDrift{62};
constexpr VecWord kWordDriftDirection{63};
constexpr FloatWord kWordTumbleX{66};
constexpr FloatWord kWordTumbleY{67};
constexpr FloatWord kWordTumbleZ{69};
constexpr IntWord kWordRockMultiplier{90};
// Shield item.
constexpr VecWord kWordItemDrift{61};
constexpr VecWord kWordItemTumble{64};

}  // namespace snake_words
