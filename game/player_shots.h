// The player's shots, charge bombs and the hit on the fighter.
#pragma once

// Costs the player a shield segment and score, and makes the fighter
// invulnerable for a while; callers call it only while the fighter's flash
// timer is 0.
void HitPlayer();
