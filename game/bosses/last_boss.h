// The last boss: a heavy craft that overtakes the fighter from behind, turns
// to fight ahead of the camera rig with missile volleys, bullet fans,
// laser-bolt pairs and the long beams of its two hidden turrets (the set of
// attacks grows as it weakens), and sinks under explosions at the end.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

// The boss's own words, beside those of boss_words (boss_body.h) and
// heavy_words (heavy_boss.h). Its turrets keep their link to it in the turret
// words of game/actor.h (kWordTurretParent, kWordTurretIndex 1 or 2,
// kWordTurretFireState, kWordTurretAimStep).
namespace last_boss_words {
constexpr IntWord kWordPattern{75};
constexpr IntWord kWordToggle{76};  // approach: music started; attacks: side
constexpr IntWord kWordOrderTimer{77};
constexpr RefWord kWordTurret1{78};
constexpr RefWord kWordTurret2{79};
// The steps of its handler.
enum LastBossStep : uint8_t {
  kSetUp = 0,
  kApproach = 1,
  kHold = 2,
  kCharge = 3,
  kAttack = 4,
  kEscape = 5,
  kSinking = 6,
  kFinalBlasts = 7,
  kRelease = 8,
};
}  // namespace last_boss_words

// 225 ahead of the camera rig along its travel.
void GetLastBossEntryPoint(Vec3* out);
// Starts the boss's own state anew (the heading at 180 degrees); its set-up
// and the stage set-up call it.
void ResetLastBoss();
