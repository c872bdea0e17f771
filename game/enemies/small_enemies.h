// The small enemies: two small fighters, a ground vehicle, a larger flier and
// the tank that carries a turret (their words are the enemy words of
// enemy_kit.h).
#pragma once

#include <cstdint>

namespace small_enemy_words {

// A small enemy sets up its attachments (a tank that gets no turret goes at
// once), flies until it has blinked out or left the playfield, then goes.
// The tank's turret reads its tank's step to tell a live tank from a new one.
enum SmallEnemyStep : int32_t {
  kSmallEnemySetUp = 0,
  kSmallEnemyFly = 1,
  kSmallEnemyRelease = 2,
};

}  // namespace small_enemy_words
