// The HUD pieces that live as actors: the shield gauge (which also holds the
// fighter's shield), the boss gauge and the boss warning.
#pragma once

#include <cstdint>

extern int32_t gShieldValue;  // the shield kept between the stages of a run

constexpr int kShieldSegments = 20;

void UpdateShieldGauge();
void UpdateBossGauge();
void UpdateBossWarning();
