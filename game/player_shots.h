// The fighter's weapons and the one routine through which a hit on the
// fighter is paid for: shots, charge bombs with their blast, the charge glow.
#pragma once

void UpdatePlayerShot();
void UpdateChargeBomb();
void UpdateChargeGlow();

// A hit on the fighter: 100,000 points, one shield segment (through the
// award), sparks, 60 frames of invulnerability. Callers check the
// invulnerability themselves.
void HitPlayer();
