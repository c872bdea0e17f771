// The stage-1 boss: a heavy spinning machine that parks ahead of the fighter,
// alternates attacks (missile pairs, bullet fans, laser-bolt pairs once
// weakened) with spinning charges, and sinks under explosions at the end. The
// same machine returns in stage 3, where it leaves by itself after a while and
// drops a shield item when destroyed.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

// Its two exhaust emitters are boss_words::kWordExhausts[2] and [3] (words 84
// and 85).
namespace stage1_boss_words {
constexpr FloatWord kWordSpinRate{73};
// The steps of its handler.
enum Stage1BossStep : uint8_t {
  kSetUp = 0,
  kHold = 1,
  kCharge = 2,
  kAttack = 3,
  kEscape = 4,
  kSinking = 5,
  kFinalBlasts = 6,
  kRelease = 7,
};
}  // namespace stage1_boss_words

// 225 ahead of the camera rig along its travel.
void GetStage1BossEntryPoint(Vec3* out);
// Starts the machine's own state anew (the heading at 180 degrees); its
// set-up and the stage set-up call it.
void ResetStage1Boss();
