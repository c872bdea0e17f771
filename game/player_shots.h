// The fighter's weapons and the one routine through which a hit on the
// fighter is paid for: shots, charge bombs with their blast, the charge glow.
#pragma once

#include "game/actor.h"

void UpdatePlayerShot();
void UpdateChargeBomb();
void UpdateChargeGlow();

// A hit on the fighter: 100,000 points, one shield segment (through the
// award), sparks, 60 frames of invulnerability. Callers check the
// invulnerability themselves.
void HitPlayer();

// The work words of the shots and their glow.
namespace shot_words {

// Shot and bomb words.
constexpr VecWord kWordVelocity{61};
constexpr IntWord kWordExploded{64};
constexpr FloatWord kWordThrowSpin{66};
constexpr FloatWord kWordForwardSpeed{68};  // written by the fighter
constexpr IntWord kWordLight{70};
// Glow words.
constexpr IntWord kWordGlowBillboard{60};
constexpr FloatWord kWordGlowSize{62};
constexpr FloatWord kWordGlowAlpha{63};

}  // namespace shot_words
