// The HUD pieces that live as actors: the shield gauge (which also holds the
// fighter's shield), the boss gauge and the boss warning.
#pragma once

#include <cstdint>

#include "game/actor.h"

extern int32_t gShieldValue;  // the shield kept between the stages of a run

constexpr int kShieldSegments = 20;

void UpdateShieldGauge();
void UpdateBossGauge();
void UpdateBossWarning();

// The work words of the shield gauge, the boss gauge and the boss warning.
namespace hud_words {

// Shield gauge: 60 frame sprite, 61 back sprite, 62 the damage count last seen,
// 63..82 the segment sprites.
constexpr IntWord kWordFrame{60};
constexpr IntWord kWordBack{61};
constexpr IntWord kWordDamageSeen{62};
constexpr IntWord kWordFirstSegment{63};
// Boss gauge: 60 owner, 62 the owner's maximum hit points (both written by
// the boss), 63..66 the frame, back, lag bar and bar sprites, 67 the frame
// width (float).
constexpr IntWord kWordMaxHitPoints{62};
constexpr IntWord kWordGaugeSprites{63};
constexpr FloatWord kWordFrameWidth{67};
// Boss warning: 60 the picture sprite, 61 frames since set-up, 62 and 63 the
// centred x of the two lines, 64 the curve frame, 65 the picture x (float).
constexpr IntWord kWordPicture{60};
constexpr IntWord kWordBuzzer{61};
constexpr FloatWord kWordLine1X{62};
constexpr FloatWord kWordLine2X{63};
constexpr IntWord kWordCurveFrame{64};
constexpr FloatWord kWordPictureX{65};

// The boss gauge grows to its full width, follows its boss, shrinks once the
// boss is destroyed and ends; a boss that leaves (hit points -1) or is gone
// ends it at once.
enum BossGaugeStep : int32_t {
  kGaugeSetUp = 0,
  kGaugeGrow = 1,
  kGaugeFollow = 2,
  kGaugeShrink = 3,
  kGaugeEnd = 4,
};

}  // namespace hud_words
