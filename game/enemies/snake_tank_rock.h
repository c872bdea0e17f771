// The snake, the tank's turret, the drifting rock and the shield item.
#pragma once

#include <cstdint>

#include "game/actor.h"

// Touching the fighter restores 5 shield segments; segments beyond 20 are
// paid out at 100,000 points each. The item then ends on its next update.
void CheckShieldItemPickup(Actor* item);

// The work words of the snake, the rock and the shield item (beside the enemy
// words of enemy_kit.h); the tank turret keeps its tank in kWordTurretParent
// (game/actor.h) alone.
namespace snake_words {

// Snake.
constexpr IntWord kWordPiecesBehind{74};
constexpr RefWord kWordAhead{76};
constexpr IntWord kWordBurning{78};
constexpr RefWord kWordHeadSmoke{89};
// Rock.
constexpr FloatWord kWordDrift{62};
constexpr VecWord kWordDriftDirection{63};
constexpr FloatWord kWordTumbleX{66};
constexpr FloatWord kWordTumbleY{67};
constexpr FloatWord kWordTumbleZ{69};
// Shield item.
constexpr VecWord kWordItemDrift{61};
constexpr VecWord kWordItemTumble{64};

// The snake's head and segments: set up, move, hide (the attachments end),
// then wait until the pieces behind no longer read them.
enum SnakeStep : int32_t {
  kSnakeSetUp = 0,
  kSnakeMove = 1,
  kSnakeHide = 2,
  kSnakeWait = 3,
};

// The tank turret, the rock and the shield item: set up, run, then go.
enum PieceStep : int32_t {
  kPieceSetUp = 0,
  kPieceRun = 1,
  kPieceRelease = 2,
};

}  // namespace snake_words
