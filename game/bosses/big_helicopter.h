// The big helicopter: a heavy gunship that holds off from the fighter and
// sweeps a stream of bullets across it, breaking away when the fighter comes
// too close; its rotor is an actor of its own that rides it.
#pragma once

#include "game/actor.h"

// Helicopter words. It keeps its speed factor (63), look-ahead flag (69), turn
// step (72) and variant (89) where every flying enemy does (enemy_words,
// game/enemies/enemy_kit.h), and its wreck mark, thrust, shadow, score and
// multiplier and contact flag in the words of game/actor.h.
namespace big_helicopter_words {
constexpr FloatWord kWordTurnFactor{73};
constexpr IntWord kWordFiring{74};
constexpr IntWord kWordLastSteer{75};
constexpr IntWord kWordSweep{76};   // +1 or -1
constexpr IntWord kWordShots{77};   // in the current sweep
constexpr IntWord kWordSerial{78};  // which helicopter this is, for its rotor
// Rotor words (its helicopter in kWordOwner).
constexpr IntWord kWordRotorSerial{61};  // the owner's serial when it was made
// The steps of its handler and of its rotor's.
enum HelicopterStep : uint8_t {
  kSetUp = 0,
  kFlight = 1,
  kRelease = 2,
};
enum RotorStep : uint8_t {
  kRotorSetUp = 0,
  kRotorRide = 1,
  kRotorRelease = 2,
};
}  // namespace big_helicopter_words

// Starts the count of helicopters anew; the stage set-up calls it.
void ResetBigHelicopters();
