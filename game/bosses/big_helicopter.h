// The big helicopter: a heavy gunship that holds off from the fighter and
// sweeps a stream of bullets across it, breaking away when the fighter comes
// too close; its rotor is an actor of its own that rides it.
#pragma once

#include "game/actor.h"

// Helicopter words (its shadow, score multiplier and score are the boss words
// 88, 90 and 91 of boss_kit.h; kWordPushed of collision.h and kWordAvoiding of
// enemy_kit.h are its contact and look-ahead flags).
constexpr IntWord kHeliWrecked{60};
constexpr FloatWord kHeliThrust{62};
constexpr FloatWord kHeliSpeedFactor{63};
constexpr FloatWord kHeliTurnStep{72};
constexpr FloatWord kHeliTurnFactor{73};
constexpr IntWord kHeliFiring{74};
constexpr IntWord kHeliLastSteer{75};
constexpr IntWord kHeliSweep{76};   // +1 or -1
constexpr IntWord kHeliShots{77};   // in the current sweep
constexpr IntWord kHeliSerial{78};  // which helicopter this is, for its rotor
constexpr IntWord kHeliVariant{89};

// Rotor words (its helicopter in kWordOwner).
constexpr IntWord kRotorSerial{61};  // the owner's serial when it was made
